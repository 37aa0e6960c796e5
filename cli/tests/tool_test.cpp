// The built `quillmark` tool, run as a user runs it: exit status, stdout, stderr, files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "cli/tests/temp_folder.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

const std::string kMono = std::string(QUILLMARK_FONT_DIR) + "/DejaVuSansMono.ttf";

// What one run of the tool leaves behind. A status of -1 means that the shell running the command
// did not exit normally.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps a word in single quotes, inside which the shell takes every character literally. A single
// quote cannot stand there itself, so each one closes the quotes, adds an escaped quote and opens
// them again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
  std::string text = "'";
  for (char c : word) {
    if (c == '\'') {
      text += "'\\''";
    } else {
      text += c;
    }
  }
  return text + "'";
}

// Drops one trailing newline at most, so text that ends in two gives an empty string, and text
// without a newline comes back whole.
std::string lastLine(const std::string& text) {
  std::string trimmed = text;
  if (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const std::size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// Counts newlines, so a last line without one does not count. expectOneLineError relies on this to
// demand a message that ends its line.
int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Gives each test its own scratch folder and the helpers that fill it and run the tool. GoogleTest
// makes a new fixture object for each test, so no test sees another's files. The builders return
// the paths of what they made, ready to be passed to run as arguments.
class ToolTest : public ::testing::Test {
 protected:
  // Builds one shell command with every argument quoted, waits for it and reads back the two files
  // that caught its output. The next run overwrites those files, so the strings in the result are
  // the lasting copy. Standard input is /dev/null, where a read ends at once instead of waiting
  // for a terminal.
  ToolRun run(const std::vector<std::string>& args) {
    // A run that hangs fails (status 124) instead of stopping the suite.
    std::string command = "timeout 120 " + quoted(QUILLMARK_TOOL);
    for (const std::string& arg : args) command += " " + quoted(arg);
    const std::string out = folder_ / "stdout", err = folder_ / "stderr";
    command += " >" + quoted(out) + " 2>" + quoted(err) + " </dev/null";
    ToolRun result;
    const int raw = std::system(command.c_str());
    // The exit status has a meaning only after a normal exit, so that is asked first.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
  }

  // A page of `text` in DejaVu Sans Mono at 24 pixels.
  std::string page(const std::string& name, const std::string& text) {
    const std::string path = folder_ / name;
    const ToolRun r = run({"render", kMono, "-s", "24", "-t", text, "-o", path});
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
  }

  // A network whose links all weigh 0 and whose output biases make every glyph read as
  // class 1 ('b'): sigmoid(2.2) is near 0.9 and sigmoid(-2.2) near 0.1. `links` cuts the
  // connection lines short, as a truncated file does.
  std::string constantNetwork(int inputs = 256, int links = -1) {
    std::ostringstream file;
    // SIZE 1 is a hidden layer of a single neuron and SIZE 80 the output layer. The first bias, 0,
    // belongs to the hidden neuron, and the 80 written by the loop belong to the outputs.
    file << "VADOV_FILE 1.0\nMultiLayerNetwork\nINPUTS " << inputs
         << "\nOUTPUTS 80\nSIZE 1\nSIZE 80\nBiases\n0\n";
    for (int i = 0; i < 80; ++i) file << (i == 1 ? "2.2" : "-2.2") << "\n";
    file << "Connections\n";
    // With 256 inputs there are 336 lines: the first 256 link the inputs to hidden neuron 1000,
    // the other 80 link it to outputs 2000 to 2079. The default of -1 never equals i, so nothing
    // is cut. With links at 300 the last line written is the one for output 2043.
    for (int i = 0; i < inputs + 80 && i != links; ++i) {
      file << (i < inputs ? i : 1000) << "," << (i < inputs ? 1000 : 2000 + i - inputs) << ",0\n";
    }
    // Both numbers go into the name, so that the variants used within one test do not overwrite
    // each other. A repeated call writes the same content again.
    const std::string path =
        folder_ / ("constant" + std::to_string(inputs) + "-" + std::to_string(links) + ".net");
    writeFile(path, file.str());
    return path;
  }

  // `count` copies of one 16 x 16 glyph in folder `name`, with labels 0..79 in turn.
  fs::path glyphSamples(const std::string& name, int count) {
    const fs::path samples = folder_.path() / name;
    fs::create_directories(samples);
    CImage glyph;
    EXPECT_TRUE(glyph.Create(16, 16, 24));
    for (int i = 0; i < 8; ++i) glyph.SetPixel(i, i, 0x00FFFFFF);
    EXPECT_TRUE(glyph.Save((samples / "0_0000.bmp").c_str()));
    for (int i = 1; i < count; ++i) {
      // The label is i modulo 80 and the number after it is i itself, so labels repeat but names
      // do not: file 81 is 1_81.bmp.
      fs::copy_file(samples / "0_0000.bmp",
                    samples / (std::to_string(i % 80) + "_" + std::to_string(i) + ".bmp"));
    }
    return samples;
  }

  // Failure with exactly one diagnostic line that names the subcommand.
  static void expectOneLineError(const ToolRun& r, int status, const std::string& command) {
    // The caller names the status it expects: the tests pass 2 for a wrong command line and 1 for
    // work that failed.
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    // With position 0 rfind can match only at the very start, so this is a test for a prefix. The
    // same form is used throughout these tests.
    EXPECT_EQ(r.err.rfind("quillmark " + command + ": ", 0), 0u) << r.err;
  }

  // folder_ / name gives a string, ready for a command line, while folder_.path() / name gives an
  // fs::path.
  TempFolder folder_;
};

TEST_F(ToolTest, TopLevelHelpVersionAndUnknownCommands) {
  // Without a command the usage text is an error and goes to stderr with status 2. Asked for with
  // --help, it goes to stdout with status 0.
  ToolRun r = run({});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("Usage: quillmark COMMAND", 0), 0u);
  r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("harvest"), std::string::npos);
  r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("quillmark ", 0), 0u);
  r = run({"recognise", "x.png"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "quillmark: unknown command 'recognise' (try 'quillmark --help')\n");
}

TEST_F(ToolTest, EverySubcommandHasHelp) {
  for (const char* command : {"ocr", "train", "harvest", "render", "eval"}) {
    for (const char* flag : {"--help", "-h"}) {
      const ToolRun r = run({command, flag});
      EXPECT_EQ(r.status, 0) << command;
      // The usage line names the command, which shows that the flag reached the right one.
      EXPECT_EQ(r.out.rfind(std::string("Usage: quillmark ") + command, 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST_F(ToolTest, WrongCommandLinesAreUsageErrors) {
  // Each entry breaks a rule of its own command: an operand or option is missing, an option is
  // unknown, a value is out of range as with -j 0, or two options exclude each other as -o and
  // --output-dir do. The test makes none of the pages or samples named, so status 2 also shows
  // that the command line is judged before any file is looked for.
  const std::vector<std::vector<std::string>> cases = {
      {"ocr"},
      {"ocr", "page.png", "--bogus"},
      {"ocr", "page.png", "-e"},
      {"ocr", "page.png", "--format", "pdf"},
      {"ocr", "page.png", "-j", "0"},
      {"ocr", "a.png", "-o", "x", "--output-dir", "d"},
      {"ocr", "-", "-"},
      {"train", "--classic", "samples"},
      {"train", "--classic", "samples", "-e", "x.net", "--epochs", "0"},
      {"train", "--classic", "samples", "-e", "x.net", "--epochs", "many"},
      {"train", "--classic", "samples", "-e", "x.net", "--order", "random"},
      {"train", "--classic", "samples", "-e", "x.net", "--font", kMono},
      {"train", "samples", "-e", "x.net"},
      {"train", "-e", "x.net"},
      {"train", "--font", kMono},
      {"train", "--font", kMono, "-e", "x.net", "--sizes", "12,x"},
      {"train", "--font", kMono, "-e", "x.net", "--set", "x.set"},
      {"train", "--font", kMono, "-e", "x.net", "--from", "a.net", "--hidden", "20"},
      {"train", "--classic", "samples", "-e", "x.net", "-j", "0"},
      {"train", "--font", kMono, "-e", "x.net", "-j", "0"},
      {"harvest", "page.png", "truth.txt"},
      {"harvest", "page.png", "-d", "dir"},
      {"render", kMono, "-s", "24", "-o", "x.png"},
      {"render", kMono, "-s", "24", "-t", "a", "--alphabet", "-o", "x.png"},
      {"render", kMono, "-s", "3", "-t", "a", "-o", "x.png"},
      {"render", kMono, "-t", "a", "-o", "x.png"},
      {"render", "-s", "24", "-t", "a", "-o", "x.png"},
      {"render", kMono, "-s", "24", "-t", "a", "--weight", "1", "-o", "x.png"},
      {"render", kMono, "-s", "24", "-t", "a", "--unhinted", "-o", "x.png"},
      {"render", kMono, "-s", "24", "-t", "a", "--antialias", "--weight", "9", "-o", "x.png"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
    expectOneLineError(run(args), 2, args[0]);
    // The first result went into the check above, so the command runs once more for its text.
    EXPECT_NE(run(args).err.find("--help"), std::string::npos);
  }
}

TEST_F(ToolTest, RenderWritesAPageAndNamesAMissingFont) {
  const std::string path = folder_ / "alphabet.bmp";
  ToolRun r = run({"render", kMono, "-s", "20", "--alphabet", "-o", path});
  EXPECT_EQ(r.status, 0) << r.err;
  CImage image;
  EXPECT_TRUE(image.Load(path.c_str()));
  // The corner lies in the margin and has to be plain white.
  EXPECT_EQ(image.GetPixel(0, 0), 0x00FFFFFFu);

  writeFile(folder_ / "text.txt", "ab\ncd\n");
  r = run({"render", kMono, "-s", "20", "-f", folder_ / "text.txt", "-o", folder_ / "t.png"});
  EXPECT_EQ(r.status, 0) << r.err;

  r = run({"render", folder_ / "none.ttf", "-s", "20", "-t", "a", "-o", folder_ / "x.png"});
  expectOneLineError(r, 1, "render");
  EXPECT_NE(r.err.find("none.ttf"), std::string::npos);
  r = run({"render", kMono, "-s", "20", "-f", folder_.path().string(), "-o", folder_ / "x.png"});
  expectOneLineError(r, 1, "render");
  EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
  // The two failures just above both named x.png as their output, so neither may have made it.
  EXPECT_FALSE(fs::exists(folder_.path() / "x.png"));
  r = run({"render", kMono, "-s", "20", "-f", folder_ / "none.txt", "-o", folder_ / "x.png"});
  expectOneLineError(r, 1, "render");
  EXPECT_NE(r.err.find("none.txt"), std::string::npos);
  // GIF is among the formats a page is read from, but it is refused for a picture to be written.
  r = run({"render", kMono, "-s", "20", "-t", "a", "-o", folder_ / "x.gif"});
  expectOneLineError(r, 1, "render");
}

// The antialiased mode draws grey edges, and a bolder weight draws more ink.
TEST_F(ToolTest, RenderAntialiasedDrawsGreyLevels) {
  // ink adds up the darkness of one page for each weight, a black pixel counting 255 and a white
  // one 0. greys counts the pixels strictly between the two, over both pages.
  long ink[2] = {0, 0};
  int greys = 0;
  const char* weights[] = {"0", "1.5"};
  for (int i = 0; i < 2; ++i) {
    const std::string path = folder_ / (std::string("aa") + weights[i] + ".png");
    const ToolRun r = run({"render", kMono, "-s", "20", "--antialias", "--weight", weights[i], "-t",
                           "Type, set.", "-o", path});
    ASSERT_EQ(r.status, 0) << r.err;
    CImage image;
    ASSERT_TRUE(image.Load(path.c_str()));
    for (int y = 0; y < image.GetHeight(); ++y) {
      for (int x = 0; x < image.GetWidth(); ++x) {
        // The three channels of a grey are equal, so the lowest byte gives its level.
        const int level = static_cast<int>(image.GetPixel(x, y) & 0xFF);
        ink[i] += 255 - level;
        greys += level > 0 && level < 255;
      }
    }
  }
  EXPECT_GT(greys, 20);
  EXPECT_LT(ink[0], ink[1]);
}

TEST_F(ToolTest, HarvestWritesSamplesAndReportsACountMismatch) {
  const std::string pagePath = page("page.png", "ab\nba");
  writeFile(folder_ / "truth.txt", "ab\nba\n");
  ToolRun r = run({"harvest", pagePath, folder_ / "truth.txt", "-d", folder_ / "samples"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "4 samples written to " + (folder_ / "samples") + "\n");
  // A sample is named by its class and by its number within that class. With a as class 0 and b as
  // class 1, "ab" and "ba" give two files of each.
  for (const char* name : {"0_0000.bmp", "0_0001.bmp", "1_0000.bmp", "1_0001.bmp"}) {
    EXPECT_TRUE(fs::exists(folder_.path() / "samples" / name)) << name;
  }

  // The first line now has 3 characters for 2 glyphs and yields nothing. The second line still
  // matches, so its 2 samples are written although the run ends with status 1.
  writeFile(folder_ / "wrong.txt", "abc\nba\n");
  r = run({"harvest", pagePath, folder_ / "wrong.txt", "-d", folder_ / "more"});
  expectOneLineError(r, 1, "harvest");
  EXPECT_NE(r.err.find("line 1 (truth line 1): 2 glyphs on the page, 3 characters"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "2 samples written to " + (folder_ / "more") + "\n");

  r = run({"harvest", pagePath, folder_ / "none.txt", "-d", folder_ / "more"});
  expectOneLineError(r, 1, "harvest");
  r = run({"harvest", folder_ / "none.png", folder_ / "truth.txt", "-d", folder_ / "more"});
  expectOneLineError(r, 1, "harvest");
  EXPECT_NE(r.err.find("none.png' does not exist"), std::string::npos) << r.err;
  // Folders are made one level deep, as mkdir makes them.
  r = run({"harvest", pagePath, folder_ / "truth.txt", "-d", folder_ / "no/such/samples"});
  expectOneLineError(r, 1, "harvest");
  EXPECT_NE(r.err.find("no folder '" + (folder_ / "no/such") + "'"), std::string::npos) << r.err;
  // Neither the missing parent nor anything below it may have been made on the way to the error.
  EXPECT_FALSE(fs::exists(folder_.path() / "no"));
  for (const char* name : {"text", "dump", "out.txt"}) {
    EXPECT_FALSE(fs::exists(folder_.path() / name)) << name;
  }
}

// Harvests running at the same time into one folder each keep every sample.
TEST_F(ToolTest, HarvestsIntoOneFolderKeepEachOthersSamples) {
  // Enough glyphs that the runs overlap.
  std::string text;
  for (int line = 0; line < 8; ++line) text += "abcdefghijklmnopqrstuvwxyz\n";
  const std::string pagePath = page("page.png", text);
  writeFile(folder_ / "truth.txt", text);
  const std::string samples = folder_ / "samples", truth = folder_ / "truth.txt";
  const int runs = 4;
  std::vector<pid_t> children;
  for (int i = 0; i < runs; ++i) {
    // Forked here and not started through run, which waits for its command and would let one
    // harvest finish before the next begins.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::freopen("/dev/null", "w", stdout);
      execl(QUILLMARK_TOOL, "quillmark", "harvest", pagePath.c_str(), truth.c_str(), "-d",
            samples.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves out the exit handlers and stream buffers that
      // the child copied from the test process, and 127 makes the status check below fail.
      _exit(127);
    }
    children.push_back(pid);
  }
  // All children are collected before the folder is counted, so no harvest is still writing into
  // it.
  for (const pid_t pid : children) {
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(samples)) {
    // A name with a leading dot would be a temporary that was never given its final name.
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    ++files;
  }
  // 4 runs of 8 lines with 26 glyphs each make 832 files. Fewer would mean that one harvest had
  // replaced a sample of another.
  EXPECT_EQ(files, runs * 8 * 26);
}

// Inputs that are no regular files, or too large to be a page's text, are refused at once.
TEST_F(ToolTest, NonRegularOrOversizedInputsAreRefused) {
  const std::string pagePath = page("page.png", "ab");
  writeFile(folder_ / "truth.txt", "ab\n");
  // Opening a FIFO that has no writer blocks, and /dev/zero never ends. A tool that simply opened
  // and read them would hang until the timeout, and the status would be 124 instead of 1.
  const std::string fifo = folder_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = folder_ / "big.txt";
  writeFile(big, "ab\n");
  // 16 << 20 is 16777216 bytes, so this file is one byte over the limit. The file after it is
  // small, but its one line of 70000 characters is over the 65536 bytes a line may have.
  fs::resize_file(big, (16 << 20) + 1);  // sparse: costs no disk
  writeFile(folder_ / "wide.txt", std::string(70000, 'a') + "\n");
  const std::string samples = folder_ / "samples";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"ocr", pagePath, "-e", fifo}, "'" + fifo + "': not a regular file"},
      {{"ocr", pagePath, "-e", "/dev/zero"}, "'/dev/zero': not a regular file"},
      {{"harvest", pagePath, "/dev/zero", "-d", samples}, "'/dev/zero': not a regular file"},
      {{"harvest", pagePath, fifo, "-d", samples}, "'" + fifo + "': not a regular file"},
      {{"harvest", pagePath, folder_.path().string(), "-d", samples}, "is a folder"},
      {{"harvest", pagePath, big, "-d", samples}, "'" + big + "' is larger than 16 MB"},
      {{"render", kMono, "-s", "20", "-f", "/dev/zero", "-o", folder_ / "x.png"},
       "'/dev/zero': not a regular file"},
      {{"render", "/dev/zero", "-s", "20", "-t", "a", "-o", folder_ / "x.png"},
       "'/dev/zero': not a regular file"},
      {{"render", kMono, "-s", "20", "-f", folder_ / "wide.txt", "-o", folder_ / "x.png"},
       "line 1 of '" + (folder_ / "wide.txt") + "' is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.message);
    const ToolRun r = run(c.args);
    expectOneLineError(r, 1, c.args[0]);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The cases share these two output names, so both are looked for after each run: a refusal has
    // to come before the folder or the picture is made.
    EXPECT_FALSE(fs::exists(samples));
    EXPECT_FALSE(fs::exists(folder_ / "x.png"));
  }
}

// A page of known text scored: the constant network reads every glyph as 'b'.
TEST_F(ToolTest, EvalScoresPagesOfKnownText) {
  const std::string net = constantNetwork();
  const std::string pagePath = page("page.png", "ab ba");
  writeFile(folder_ / "truth.txt", "ab ba\n");
  writeFile(folder_ / "right.txt", "bb bb\n");
  // After the network the arguments come in pairs, a page and its truth. The page of the third
  // pair is missing: it is reported on stderr, the other two are still scored, and the status
  // becomes 1.
  ToolRun r = run({"eval", net, pagePath, folder_ / "truth.txt", pagePath, folder_ / "right.txt",
                   folder_ / "none.png", folder_ / "truth.txt"});
  EXPECT_EQ(r.status, 1);
  // "ab ba" read as "bb bb": two of six characters (the line end counts) and both words.
  EXPECT_EQ(r.out, "'" + pagePath +
                       "': CER 33.33% (2 / 6 characters), WER 100.00% (2 / 2 words)\n" + "'" +
                       pagePath + "': CER 0.00% (0 / 6 characters), WER 0.00% (0 / 2 words)\n" +
                       "all 2 pages: CER 16.67% (2 / 12 characters), WER 50.00% (2 / 4 words)\n" +
                       "most frequent confusions:\n  2  'a' -> 'b'\n");
  EXPECT_EQ(r.err, "quillmark eval: page '" + (folder_ / "none.png") + "' does not exist\n");

  r = run({"eval", net, pagePath, folder_ / "missing.txt"});
  expectOneLineError(r, 1, "eval");
  EXPECT_NE(r.err.find("missing.txt"), std::string::npos) << r.err;
  // With no page scored there is no summary either.
  EXPECT_EQ(r.out, "");
  // A page without its truth leaves a pair incomplete, which is a usage error and not a failed
  // page.
  expectOneLineError(run({"eval", net, pagePath}), 2, "eval");
}

// The README's recipe: an alphabet page rendered and harvested against its own text.
TEST_F(ToolTest, HarvestAnAlphabetPage) {
  const std::string alphabet = folder_ / "alphabet.png";
  ASSERT_EQ(run({"render", kMono, "-s", "20", "--alphabet", "-o", alphabet}).status, 0);
  const ToolRun r = run({"harvest", "--alphabet", alphabet, "-d", folder_ / "samples"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "80 samples written to " + (folder_ / "samples") + "\n");
  // One sample for each of the 80 classes, so the last class, 79, has its first file and the total
  // is 80.
  EXPECT_TRUE(fs::exists(folder_.path() / "samples" / "79_0000.bmp"));
  // With --alphabet the truth is already known, so a truth file beside it is one operand too many.
  expectOneLineError(run({"harvest", "--alphabet", alphabet, folder_ / "truth.txt", "-d", "x"}), 2,
                     "harvest");
}

TEST_F(ToolTest, OcrWritesEveryPageInOrder) {
  const std::string net = constantNetwork();
  const std::string first = page("first.png", "ab c\nd");
  const std::string second = page("second.png", "efg");
  ToolRun r = run({"ocr", first, "-e", net});
  EXPECT_EQ(r.status, 0) << r.err;
  // Every glyph reads as b, while the space and the line break come from the layout of the page.
  // The form feed closes the page.
  EXPECT_EQ(r.out, "bb b\nb\n\f");
  EXPECT_EQ(r.err, "");

  // Once -o names a file, the text goes there and stdout stays empty.
  r = run({"ocr", first, second, "-e", net, "-o", folder_ / "out.txt", "--dump", folder_ / "dump",
           "--boxes", folder_ / "boxes.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(folder_ / "out.txt"), "bb b\nb\n\fbbb\n\f");
  // With several pages each name starts with the number of its page. Then come the line and the
  // glyph within it, both counted from 0. The top line of the first page has three glyphs, a, b
  // and c, so of0002 is its last and of0003 must not exist.
  for (const char* name : {"page1-char0000of0000.bmp", "page1-char0000of0002.bmp",
                           "page1-char0001of0000.bmp", "page2-char0000of0002.bmp"}) {
    CImage glyph;
    EXPECT_TRUE(glyph.Load((folder_.path() / "dump" / name).c_str())) << name;
    EXPECT_EQ(glyph.GetWidth(), 16);
  }
  EXPECT_FALSE(fs::exists(folder_.path() / "dump" / "page1-char0000of0003.bmp"));

  // The picture is the page with red frames around the glyphs.
  CImage pageImage, boxes;
  ASSERT_TRUE(pageImage.Load(second.c_str()));
  // The name given with --boxes gets the page number in front too, so the second picture does not
  // replace the first.
  ASSERT_TRUE(boxes.Load((folder_.path() / "page2-boxes.png").c_str()));
  ASSERT_EQ(boxes.GetWidth(), pageImage.GetWidth());
  int red = 0;
  for (int y = 0; y < boxes.GetHeight(); ++y) {
    // Red is the lowest byte of a pixel value, so 0x0000FF is pure red. The comparison adds 1 for
    // each such pixel.
    for (int x = 0; x < boxes.GetWidth(); ++x) red += boxes.GetPixel(x, y) == 0x0000FFu;
  }
  EXPECT_GT(red, 0);
}

// The reading path finds one space in a wide gap; --classic keeps the classic rule of one
// space per median glyph width.
TEST_F(ToolTest, OcrSpacesByTheLineUnlessClassic) {
  const std::string net = constantNetwork();
  const std::string wide = page("wide.png", "ab     c\nd");
  const ToolRun reading = run({"ocr", wide, "-e", net});
  EXPECT_EQ(reading.status, 0) << reading.err;
  // The five spaces of the text come back as one.
  EXPECT_EQ(reading.out, "bb b\nb\n\f");
  const ToolRun classic = run({"ocr", wide, "-e", net, "--classic"});
  EXPECT_EQ(classic.status, 0) << classic.err;
  // Two spaces or more are enough here, as their exact number depends on the median glyph width of
  // the page.
  EXPECT_NE(classic.out.find("bb  "), std::string::npos) << classic.out;
  // These five characters are the c that ends the first line, its line end, the d, its line end
  // and the form feed.
  EXPECT_EQ(classic.out.substr(classic.out.size() - 5), "b\nb\n\f");
}

// Run from a build, the tool reads with the source tree's bundled networks: the general
// one on the reading path, the classic one with --classic. TSV carries the confidences,
// which tell the networks apart even where both read the text right.
TEST_F(ToolTest, OcrDefaultsToTheBundledNetworks) {
  const std::string data = std::string(QUILLMARK_SOURCE_DIR) + "/data/";
  // Entry i of passes goes with entry i of networks.
  const std::vector<std::string> passes[] = {{}, {"--classic"}};
  const char* networks[] = {"default.net", "classic.net"};
  std::string outputs[2];
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> args = {"ocr", data + "example.png", "--format", "tsv"};
    args.insert(args.end(), passes[i].begin(), passes[i].end());
    const ToolRun bundled = run(args);
    // The same command with the network spelled out. Equal output shows that the default is this
    // very file.
    args.insert(args.end(), {"-e", data + networks[i]});
    const ToolRun named = run(args);
    EXPECT_EQ(bundled.status, 0) << bundled.err;
    EXPECT_EQ(bundled.out, named.out) << networks[i];
    outputs[i] = bundled.out;
  }
  // If both passes gave the same output, the comparisons above could not tell one network from the
  // other.
  EXPECT_NE(outputs[0], outputs[1]);
  const ToolRun text = run({"ocr", data + "example.png"});
  // Only the number of lines is compared, so a misread character does not fail this check.
  EXPECT_EQ(lineCount(text.out), lineCount(readFile(data + "example.txt")));
}

// --dump saves a glyph picture for every glyph read, whatever the network's model: the
// general model's pictures are its grey grid, 16 x 16 with the bundled network.
TEST_F(ToolTest, OcrDumpsEveryGlyphWithTheBundledNetwork) {
  const std::string example = std::string(QUILLMARK_SOURCE_DIR) + "/data/example.png";
  const ToolRun r = run({"ocr", example, "--dump", folder_ / "dump"});
  ASSERT_EQ(r.status, 0) << r.err;
  int glyphs = 0;
  // One character is read for each glyph, so the characters that are not blank count the glyphs.
  // isspace also takes the line ends and the form feed as blank. The cast is needed because
  // isspace is undefined for a negative char other than EOF.
  for (char c : r.out) glyphs += std::isspace(static_cast<unsigned char>(c)) ? 0 : 1;
  int dumped = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path() / "dump")) {
    (void)entry;
    ++dumped;
  }
  EXPECT_EQ(dumped, glyphs);
  CImage glyph;
  // A run over a single page leaves the page number out of the names.
  ASSERT_TRUE(glyph.Load((folder_.path() / "dump" / "char0000of0000.bmp").c_str()));
  EXPECT_EQ(glyph.GetWidth(), 16);
  EXPECT_EQ(glyph.GetHeight(), 16);
}

TEST_F(ToolTest, OcrNamesWhatItCannotRead) {
  const std::string pagePath = page("page.png", "ab");
  writeFile(folder_ / "text.png", "not an image\n");
  writeFile(folder_ / "empty.png", "");
  // A copy of a good page, so that its permissions are the only reason for it to fail.
  writeFile(folder_ / "locked.png", readFile(pagePath));
  fs::permissions(folder_.path() / "locked.png", fs::perms::none);
  // Root can read a file whatever its permissions say. The case for this page would then not fail,
  // so the loop below leaves it out.
  const bool rootReadsAnything = !readFile(folder_ / "locked.png").empty();
  writeFile(folder_ / "garbage.net", "hello world\n");
  // The bundled classic network cut to three quarters of its bytes.
  const std::string bundled = readFile(std::string(QUILLMARK_SOURCE_DIR) + "/data/classic.net");
  writeFile(folder_ / "cut.net", bundled.substr(0, bundled.size() * 3 / 4));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The messages are fragments, searched for anywhere in the one line of stderr, so text before
  // and after them is free to vary.
  const Case cases[] = {
      {{"ocr", folder_ / "none.png", "-e", constantNetwork()},
       "page '" + (folder_ / "none.png") + "' does not exist"},
      {{"ocr", folder_ / "text.png", "-e", constantNetwork()},
       "page '" + (folder_ / "text.png") + "' is not an image the tool reads"},
      {{"ocr", folder_ / "empty.png", "-e", constantNetwork()},
       "page '" + (folder_ / "empty.png") + "' is empty"},
      {{"ocr", folder_.path().string(), "-e", constantNetwork()},
       "page '" + folder_.path().string() + "' is a folder"},
      {{"ocr", folder_ / "locked.png", "-e", constantNetwork()},
       "cannot read page '" + (folder_ / "locked.png") + "': Permission denied"},
      {{"ocr", "-", "-e", constantNetwork()}, "standard input is empty"},
      {{"ocr", pagePath, "-e", folder_ / "none.net"}, "Couldn't open the file for reading"},
      {{"ocr", pagePath, "-e", folder_ / "garbage.net"}, "MultiLayerNetwork::MultiLayerNetwork()"},
      // The network alone is named, though a page is missing too, and no folder is made.
      {{"ocr", folder_ / "none.png", pagePath, "-e", folder_ / "garbage.net", "--output-dir",
        folder_ / "text", "--dump", folder_ / "dump"},
       "MultiLayerNetwork::MultiLayerNetwork()"},
      {{"ocr", pagePath, "--classic", "-e", folder_ / "garbage.net", "-o", folder_ / "out.txt"},
       "MultiLayerNetwork::MultiLayerNetwork()"},
      {{"ocr", pagePath, "-e", constantNetwork(100)},
       "(100 inputs, 80 outputs) records no glyph model and is not a classic 256-80 network"},
      {{"ocr", pagePath, "--classic", "-e", constantNetwork(100)}, "has 100 inputs"},
      // Cut short after 300 of its 336 connection lines.
      {{"ocr", pagePath, "-e", constantNetwork(256, 300)},
       "is incomplete or inconsistent: neuron 2044 has 0 links where its layer needs 1"},
      {{"ocr", pagePath, "-e", folder_ / "cut.net"}, "network '" + (folder_ / "cut.net") + "'"},
      {{"ocr", pagePath, "-e", constantNetwork(256, 100)},
       "is incomplete or inconsistent: neuron 1000 has 100 links where its layer needs 256"},
      {{"ocr", pagePath, "-e", constantNetwork(), "-o", folder_ / "no/out.txt"},
       "cannot write output '" + (folder_ / "no/out.txt") + "': no folder"},
      {{"ocr", pagePath, "-e", constantNetwork(), "-o", folder_.path().string()},
       "cannot write output '" + folder_.path().string() + "': a folder"},
      // Refused before any text is printed.
      {{"ocr", pagePath, "-e", constantNetwork(), "--boxes", folder_ / "boxes.jpg"},
       "boxes.jpg': name a .bmp, .png, .tif or .pnm file"},
      {{"ocr", pagePath, "-e", constantNetwork(), "--dump", folder_ / "no/dump"},
       "cannot make folder '" + (folder_ / "no/dump") + "': no folder"},
  };
  for (const Case& c : cases) {
    if (rootReadsAnything && c.args[1] == folder_ / "locked.png") continue;
    const ToolRun r = run(c.args);
    expectOneLineError(r, 1, "ocr");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A bad network or output is refused before any page is printed, and the cases about a bad
    // page name no other page, so stdout stays empty in each of them.
    EXPECT_EQ(r.out, "");
  }
  // Two cases put an output below this folder. It may not have been made for either of them.
  EXPECT_FALSE(fs::exists(folder_.path() / "no"));
}

// Shell pipelines: "-" and /dev/stdin read standard input, "-o -" and /dev/stdout write
// standard output, and render writes PNG bytes there.
TEST_F(ToolTest, PagesAndOutputsThroughPipes) {
  const std::string net = constantNetwork();
  const std::string pagePath = page("page.png", "ab c");
  const std::string tool = quoted(QUILLMARK_TOOL);
  const std::string out = folder_ / "piped.txt";
  const std::string err = folder_ / "piped.err";
  const std::string render =
      tool + " render " + quoted(kMono) + " -s 24 -t 'ab c' -o - 2>" + quoted(err);
  // All seven commands read a page of the same text, so one expected output serves them all.
  // Standard input comes both from a redirected file and from a pipe; a pipe cannot be rewound, so
  // the page has to be read in one go.
  const std::string cases[] = {
      tool + " ocr - -e " + quoted(net) + " <" + quoted(pagePath),
      tool + " ocr /dev/stdin -e " + quoted(net) + " <" + quoted(pagePath),
      "cat " + quoted(pagePath) + " | " + tool + " ocr - -e " + quoted(net) + " -o -",
      "cat " + quoted(pagePath) + " | " + tool + " ocr /dev/stdin -e " + quoted(net),
      tool + " ocr " + quoted(pagePath) + " -e " + quoted(net) + " -o /dev/stdout",
      render + " | " + tool + " ocr - -e " + quoted(net),
      tool + " render " + quoted(kMono) + " -s 24 -t 'ab c' -o /dev/stdout | " + tool +
          " ocr - -e " + quoted(net),
  };
  for (const std::string& command : cases) {
    SCOPED_TRACE(command);
    // The redirection goes on the end and so applies to the last command of a pipeline. The
    // shell's status is that command's too, so a render that fails in front of it shows only in
    // the text that is read.
    const int raw = std::system((command + " >" + quoted(out)).c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    EXPECT_EQ(readFile(out), "bb b\n\f");
  }
  // A dash stands for a stream and must not turn into a file of that name in the working folder.
  EXPECT_FALSE(fs::exists(fs::current_path() / "-"));
}

TEST_F(ToolTest, FormFeedAfterEveryPageAndFailedPagesDoNotStopTheRun) {
  const std::string net = constantNetwork();
  const std::string first = page("first.png", "ab");
  const std::string second = page("second.png", "a b\nc");
  writeFile(folder_ / "broken.png", "not an image\n");
  // Failing and good pages alternate, beginning with a failing one, so the run has to carry on
  // after each failure.
  const ToolRun r =
      run({"ocr", folder_ / "missing.png", first, folder_ / "broken.png", second, "-e", net});
  EXPECT_EQ(r.status, 1);
  // Two pages are read, so there are two form feeds; a failed page leaves neither text nor a form
  // feed.
  EXPECT_EQ(r.out, "bb\n\fb b\nb\n\f");
  EXPECT_EQ(
      r.err,
      "quillmark ocr: page '" + (folder_ / "missing.png") +
          "' does not exist\nquillmark ocr: page '" + (folder_ / "broken.png") +
          "' is not an image the tool reads (BMP, PNG, PNM, TIFF, JPEG, GIF, WebP, JPEG 2000)\n");
  // Many threads, one network: the same bytes in the same order.
  for (const char* jobs : {"1", "3", "8"}) {
    // The two good pages are given twice, so the text has to be that of the first run twice over,
    // whichever thread finishes first. The two failing pages are named once and give the same two
    // messages in the same order.
    const ToolRun parallel = run({"ocr", folder_ / "missing.png", first, folder_ / "broken.png",
                                  second, first, second, "-e", net, "-j", jobs});
    EXPECT_EQ(parallel.status, 1);
    EXPECT_EQ(parallel.out, r.out + r.out) << jobs;
    EXPECT_EQ(parallel.err, r.err) << jobs;
  }
}

// Every page of a multi-page TIFF is read: a form feed after each, a page number each in
// TSV, a file each in --output-dir. The classic pass reads the first, as it always has.
TEST_F(ToolTest, EveryPageOfAMultiPageTiff) {
  const std::string tiff = std::string(QUILLMARK_SOURCE_DIR) + "/image/tests/data/two-pages.tif";
  const std::string net = constantNetwork();
  const ToolRun text = run({"ocr", tiff, "-e", net});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\f'), 2) << text.out;
  const ToolRun tsv = run({"ocr", tiff, "-e", net, "--format", "tsv"});
  // The two searches differ only in the second column, which holds the page number.
  EXPECT_NE(tsv.out.find("\n1\t1\t0\t0\t0\t0\t"), std::string::npos) << tsv.out;
  EXPECT_NE(tsv.out.find("\n1\t2\t0\t0\t0\t0\t"), std::string::npos) << tsv.out;
  EXPECT_EQ(run({"ocr", tiff, "-e", net, "--output-dir", folder_ / "pages"}).status, 0);
  // The pages come from one file, so a number after its stem keeps their output files apart.
  EXPECT_TRUE(fs::exists(folder_.path() / "pages" / "two-pages-1.txt"));
  EXPECT_TRUE(fs::exists(folder_.path() / "pages" / "two-pages-2.txt"));
  const ToolRun classic = run({"ocr", "--classic", tiff, "-e", net});
  EXPECT_EQ(classic.status, 0) << classic.err;
  EXPECT_EQ(std::count(classic.out.begin(), classic.out.end(), '\f'), 1) << classic.out;
}

TEST_F(ToolTest, OutputDirGetsOneFilePerPage) {
  const std::string net = constantNetwork();
  const std::string first = page("first.png", "ab");
  const std::string second = page("second.png", "a b");
  for (const std::pair<const char*, const char*>& format :
       {std::pair<const char*, const char*>{"text", ".txt"}, {"tsv", ".tsv"}, {"hocr", ".hocr"}}) {
    SCOPED_TRACE(format.first);
    const std::string dir = folder_ / (std::string("out-") + format.first);
    const ToolRun r =
        run({"ocr", first, second, "-e", net, "--format", format.first, "--output-dir", dir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The same page read alone is the reference for the TSV and hOCR files. Though it came second
    // in the run above, the content of its own file has to be the same as if it were the only
    // page.
    const ToolRun alone = run({"ocr", second, "-e", net, "--format", format.first});
    const std::string written = readFile(fs::path(dir) / (std::string("second") + format.second));
    if (std::string(format.first) == "text") {
      // In a text file of its own a page goes without the form feed that ends it on stdout.
      EXPECT_EQ(written, "b b\n");
    } else {
      EXPECT_EQ(written, alone.out);
    }
    EXPECT_TRUE(fs::exists(fs::path(dir) / (std::string("first") + format.second)));
  }
  // Both pages have the stem first and would write first.txt. The second is never made, yet the
  // message is about the clash and not about a missing page, so names are compared before pages
  // are looked for. The output folder is not made either.
  const ToolRun clash = run(
      {"ocr", first, folder_ / "other/first.png", "-e", net, "--output-dir", folder_ / "clash"});
  expectOneLineError(clash, 1, "ocr");
  EXPECT_NE(clash.err.find("two pages would write first.txt"), std::string::npos) << clash.err;
  EXPECT_FALSE(fs::exists(folder_.path() / "clash"));
}

TEST_F(ToolTest, HelpWinsAndTopicsAndAttachedValues) {
  const ToolRun help = run({"ocr", "--help"});
  // In the first two commands the wrong option stands before the help flag, so reading the line
  // must not end at the first error. The third asks for the same text by topic.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"ocr", "--bogus", "--help"}, {"ocr", "-j", "zero", "-h"}, {"help", "ocr"}}) {
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 0) << args[1];
    EXPECT_EQ(r.out, help.out) << args[1];
    EXPECT_EQ(r.err, "");
  }
  const ToolRun unknown = run({"help", "recognise"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "quillmark: no help on 'recognise' (try 'quillmark --help')\n");

  const std::string pagePath = page("page.png", "ab");
  // The short options take their values without a space between, here the path of the network and
  // the number 2.
  const ToolRun attached = run({"ocr", pagePath, "-e" + constantNetwork(), "-j2"});
  EXPECT_EQ(attached.status, 0) << attached.err;
  EXPECT_EQ(attached.out, "bb\n\f");

  const ToolRun version = run({"--version"});
  EXPECT_NE(version.out.find("Leptonica "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("FreeType "), std::string::npos) << version.out;
}

// An output is written only once it is complete, and never over an input.
TEST_F(ToolTest, OcrOutputsReplaceNothingUntilTheyAreComplete) {
  const std::string net = constantNetwork();
  const std::string pagePath = page("page.png", "ab");
  const std::string pageBytes = readFile(pagePath);
  const std::string out = folder_ / "out.txt";
  // Stands for an earlier result. None of the failing cases names this file, and the last run of
  // the test is the one that replaces it.
  writeFile(out, "earlier\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"ocr", pagePath, "-e", net, "-o", pagePath}, "both an input and an output"},
      {{"ocr", pagePath, "-e", net, "--boxes", pagePath}, "both an input and an output"},
      {{"ocr", pagePath, "-e", net, "-o", net}, "both an input and an output"},
      {{"ocr", pagePath, "-e", net, "--boxes", folder_ / "boxes.gif"}, "boxes.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.back());
    const ToolRun r = run(c.first);
    expectOneLineError(r, 1, "ocr");
    EXPECT_NE(r.err.find(c.second), std::string::npos) << r.err;
    EXPECT_EQ(readFile(out), "earlier\n");
    EXPECT_EQ(readFile(pagePath), pageBytes);
    // A temporary is told by the leading dot of its name, so one left anywhere in the folder is
    // found without knowing its full name.
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      const std::string entryName = entry.path().filename().string();
      EXPECT_NE(entryName[0], '.') << "a temporary is left: " << entryName;
      EXPECT_NE(entryName, "boxes.gif");
    }
  }
  const ToolRun r = run({"ocr", pagePath, "-e", net, "-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "bb\n\f");
  // A page that fails is missing from the file, which holds the others once complete.
  const ToolRun partial = run({"ocr", pagePath, folder_ / "none.png", "-e", net, "-o", out});
  // Status 1 does not hold the output back: the page that was read replaces the earlier text, and
  // the missing one is named on stderr.
  expectOneLineError(partial, 1, "ocr");
  EXPECT_EQ(readFile(out), "bb\n\f");
}

// A page kept in the dump folder under a dump's name is not replaced by its own glyph.
TEST_F(ToolTest, GlyphDumpsSpareAPageInTheDumpFolder) {
  const std::string net = constantNetwork();
  fs::create_directories(folder_.path() / "dump");
  // This is the very name that the dump of the page's first glyph gets, as a single page has no
  // number in front.
  const std::string pagePath = page("dump/char0000of0000.bmp", "ab");
  const std::string pageBytes = readFile(pagePath);
  const ToolRun r = run({"ocr", pagePath, "-e", net, "--dump", folder_ / "dump"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("'" + pagePath + "' is both an input and an output"), std::string::npos)
      << r.err;
  // Equal bytes show that the page was not written again under its own name, which a check of its
  // existence alone would miss.
  EXPECT_EQ(readFile(pagePath), pageBytes);
  EXPECT_TRUE(fs::exists(folder_ / "dump/char0000of0001.bmp"));  // the other glyph's dump
}

TEST_F(ToolTest, RenderWritesThroughALinkAndToStandardOutput) {
  fs::create_directories(folder_.path() / "real");
  const std::string link = folder_ / "link.png";
  // The target is relative, so it is looked up from the folder that holds the link and not from
  // the working folder.
  fs::create_symlink("real/page.png", link);
  ToolRun r = run({"render", kMono, "-s", "20", "-t", "a", "-o", link});
  EXPECT_EQ(r.status, 0) << r.err;
  // Putting a finished file in place of the name given would destroy the link; the picture has to
  // land where the link leads.
  EXPECT_TRUE(fs::is_symlink(link));
  CImage image;
  EXPECT_TRUE(image.Load((folder_ / "real/page.png").c_str()));

  r = run({"render", kMono, "-s", "20", "-t", "a", "-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A PNG file begins with the byte 0x89 and the letters PNG. The escape ends before the P, which
  // is no hexadecimal digit.
  EXPECT_EQ(r.out.substr(0, 4), "\x89PNG");
}

// Past the file size limit a write fails with a message naming the file, and leaves
// nothing behind, instead of the process dying of SIGXFSZ.
TEST_F(ToolTest, AWritePastTheFileSizeLimitFailsWithAMessage) {
  const std::string net = constantNetwork();
  const std::string pagePath = page("page.png", "ab");
  std::string lines;
  for (int line = 0; line < 20; ++line) lines += "abcdefghijklmnopqrstuvwxyz\n";
  const std::string text = lines;
  const std::pair<std::string, std::string> cases[] = {
      {"render " + quoted(kMono) + " -s 40 -t " + quoted(text) + " -o " +
           quoted(folder_ / "out.bmp"),
       "quillmark render: cannot write '" + (folder_ / "out.bmp") + "'"},
      {"ocr " + quoted(pagePath) + " -e " + quoted(net) + " --boxes " + quoted(folder_ / "out.bmp"),
       "quillmark ocr: cannot write '" + (folder_ / "out.bmp") + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // ulimit -f counts blocks of 1024 bytes: the page pictures are larger.
    const std::string command = "ulimit -f 4; exec " + quoted(QUILLMARK_TOOL) + " " + c.first +
                                " >/dev/null 2>" + quoted(folder_ / "stderr");
    const int raw = std::system(("sh -c " + quoted(command)).c_str());
    // Death by a signal fails here or on the next line: it shows as no normal exit, or as a status
    // above 128 from the shell in between.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(readFile(folder_ / "stderr"), c.second + "\n");
    // Neither a temporary nor a partly written picture may stay behind. The cases share the name
    // out.bmp, so it is looked for after each of them.
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
      EXPECT_NE(entry.path().filename(), "out.bmp");
    }
  }
}

// The three steps of teaching a font, through the tool: render, harvest, train; then the
// trained network reads the page back.
TEST_F(ToolTest, TrainOnHarvestedSamplesThenRecognise) {
  const std::string pagePath = page("page.png", "ab ba");
  writeFile(folder_ / "truth.txt", "ab ba\n");
  ASSERT_EQ(run({"harvest", pagePath, folder_ / "truth.txt", "-d", folder_ / "samples"}).status, 0);
  for (const char* order : {"rounds", "name"}) {
    SCOPED_TRACE(order);
    const std::string net = folder_ / (std::string(order) + ".net");
    const ToolRun r = run({"train", "--classic", folder_ / "samples", "-e", net, "--epochs", "40",
                           "--set", folder_ / "set.txt", "--order", order});
    ASSERT_EQ(r.status, 0) << r.err;
    // Two glyphs of a and two of b make the 4 samples.
    EXPECT_EQ(r.out, "trained on 4 samples for 40 epochs; network written to " + net + "\n");
    // The progress goes to stderr, so stdout holds nothing but the closing report.
    EXPECT_NE(r.err.find("epoch 40/40"), std::string::npos);
    // The training set kept by --set begins with the same header line as a network file.
    EXPECT_EQ(readFile(folder_ / "set.txt").rfind("VADOV_FILE 1.0\n", 0), 0u);
    const ToolRun ocr = run({"ocr", pagePath, "-e", net});
    EXPECT_EQ(ocr.status, 0) << ocr.err;
    EXPECT_EQ(ocr.out, "ab ba\n\f");
  }
}

TEST_F(ToolTest, TrainingOnSeveralThreadsWritesTheSameNetwork) {
  const std::string pagePath = page("page.png", "ab ba");
  writeFile(folder_ / "truth.txt", "ab ba\n");
  ASSERT_EQ(run({"harvest", pagePath, folder_ / "truth.txt", "-d", folder_ / "samples"}).status, 0);
  std::string first;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const std::string net = folder_ / (std::string("jobs") + jobs + ".net");
    const ToolRun r =
        run({"train", "--classic", folder_ / "samples", "-e", net, "--epochs", "6", "-j", jobs});
    ASSERT_EQ(r.status, 0) << r.err;
    if (first.empty()) {
      first = readFile(net);
    } else {
      // EXPECT_TRUE on the comparison, as EXPECT_EQ would print both networks in full when they
      // differ.
      EXPECT_TRUE(readFile(net) == first);
    }
  }
}

TEST_F(ToolTest, TrainFailuresLeaveTheNetworkAlone) {
  const std::string net = folder_ / "kept.net";
  writeFile(net, "the earlier network\n");
  fs::create_directories(folder_.path() / "empty");
  fs::create_directories(folder_.path() / "big");
  // Samples have to be 16 x 16, so a folder with nothing but this picture counts as one without
  // samples.
  CImage big;
  ASSERT_TRUE(big.Create(20, 20, 24));
  ASSERT_TRUE(big.Save((folder_.path() / "big" / "0_0000.bmp").c_str()));
  const std::pair<std::string, std::string> cases[] = {
      {folder_ / "none", "no folder"},
      {folder_ / "empty", "no samples"},
      {folder_ / "big", "no samples"},
  };
  for (const auto& c : cases) {
    const ToolRun r = run({"train", "--classic", c.first, "-e", net, "--epochs", "1"});
    EXPECT_EQ(r.status, 1);
    // Only the last line is looked at, because warnings about samples set aside may come before
    // the error.
    EXPECT_EQ(lastLine(r.err).rfind("quillmark train: ", 0), 0u) << r.err;
    EXPECT_NE(lastLine(r.err).find(c.second), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("epoch"), std::string::npos) << "failed only after training: " << r.err;
    EXPECT_EQ(readFile(net), "the earlier network\n");
  }
  // A network that could not be written is refused before training starts.
  const ToolRun r = run({"train", "--classic", folder_ / "big", "-e", folder_ / "no/such.net"});
  expectOneLineError(r, 1, "train");
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;

  // Nothing is left beside the network either.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    // Counts the network and whatever else has a name that begins with its name, as a temporary or
    // a backup made from it would.
    entries += entry.path().filename().string().rfind("kept.net", 0) == 0;
  }
  EXPECT_EQ(entries, 1);
}

// NET through a symlink replaces the file it names and the link stays; a FIFO is written
// in place; an output that would overwrite a sample, or the set on the network, is refused.
// Files the engine would misread are set aside, each named in a warning, and training
// runs on the others; the progress shows the training error.
TEST_F(ToolTest, TrainWarnsAboutSamplesItSetsAside) {
  const fs::path samples = folder_.path() / "samples";
  fs::create_directories(samples);
  // Each picture after the first breaks one rule: a name without a class index, a class above 79,
  // and a size other than 16 x 16. Only 1_0000.bmp is left to train on.
  const std::pair<const char*, int> files[] = {
      {"1_0000.bmp", 16}, {"hello.bmp", 16}, {"99_0000.bmp", 16}, {"0_0000.bmp", 20}};
  for (const auto& f : files) {
    CImage image;
    ASSERT_TRUE(image.Create(f.second, f.second, 24));
    ASSERT_TRUE(image.Save((samples / f.first).c_str()));
  }
  // A file that is no picture is passed over without a word: the warnings do not name it, and it
  // is not among the 3 set aside.
  writeFile((samples / "notes.txt").string(), "not an image\n");
  const std::string net = folder_ / "net.net";
  const ToolRun r = run({"train", "--classic", samples.string(), "-e", net, "--epochs", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "trained on 1 samples for 3 epochs; network written to " + net + "\n");
  // The pictures were made in another order; the warnings come in the order of the names.
  const std::string expected[] = {
      "quillmark train: warning: skipped '0_0000.bmp': it is 20 x 20 pixels, samples are 16 x 16\n",
      "quillmark train: warning: skipped '99_0000.bmp': its class is not one of 0 to 79\n",
      "quillmark train: warning: skipped 'hello.bmp': its name does not start with a class index\n",
      "quillmark train: training on 1 samples, 3 set aside\n",
  };
  std::string warnings;
  for (const std::string& line : expected) warnings += line;
  // A prefix, so the warnings and the summary have to come before the first line of progress.
  EXPECT_EQ(r.err.rfind(warnings, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find("notes.txt"), std::string::npos);
  EXPECT_NE(r.err.find("epoch 3/3, training error "), std::string::npos) << r.err;
}

TEST_F(ToolTest, TrainWritesTheNetworkWhereItsNameLeads) {
  const fs::path samples = glyphSamples("samples", 4);
  fs::create_directories(folder_.path() / "real");
  const std::string real = folder_ / "real/net.net", link = folder_ / "link.net";
  writeFile(real, "the earlier network\n");
  fs::create_symlink("real/net.net", link);
  ToolRun r = run({"train", "--classic", samples.string(), "-e", link, "--epochs", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(real).rfind("VADOV_FILE 1.0\n", 0), 0u);
  // The empty braces are the end iterator, so this counts the entries: the network alone, with no
  // temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path() / "real"), {}), 1);

  const std::string fifo = folder_ / "pipe.net";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO waits until the other end is open as well, so another thread has to read while
  // run waits for the tool. received belongs to that thread until join returns.
  std::thread reader([&] { received = readFile(fifo); });
  r = run({"train", "--classic", samples.string(), "-e", fifo, "--epochs", "1"});
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(received.rfind("VADOV_FILE 1.0\n", 0), 0u);
  EXPECT_EQ(lineCount(received), lineCount(readFile(real)));  // the whole network came through

  const std::string sample = (samples / "0_0000.bmp").string(), sampleBytes = readFile(sample);
  // The first command would write the network over one of its own samples. In the second the set
  // goes to a link that leads to the file named with -e, so outputs have to be compared by where
  // they lead and not by how they are spelled.
  const std::vector<std::string> refused[] = {
      {"train", "--classic", samples.string(), "-e", sample},
      {"train", "--classic", samples.string(), "-e", real, "--set", link},
  };
  for (const auto& args : refused) {
    r = run(args);
    expectOneLineError(r, 1, "train");
    EXPECT_NE(r.err.find("both an input and an output"), std::string::npos) << r.err;
  }
  EXPECT_EQ(readFile(sample), sampleBytes);
  EXPECT_EQ(readFile(real).rfind("VADOV_FILE 1.0\n", 0), 0u);
}

// The one folder under `root`, or "" while there is none.
fs::path onlyEntry(const fs::path& root) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  // A folder that cannot be opened sets ec instead of throwing and counts as empty. Further
  // entries go unnoticed, so a caller that needs exactly one has to count them itself.
  return ec || it == fs::directory_iterator() ? fs::path() : it->path();
}

// SIGINT, SIGTERM or SIGHUP at any moment of training - while the samples are staged, or
// once the training set is written - removes every temporary, leaves an earlier network
// as it was and ends with 128 + the signal.
TEST_F(ToolTest, ASignalDuringTrainingLeavesNothingBehind) {
  // Many samples, so that staging them takes a while.
  const int sampleCount = 1500;
  const fs::path samples = glyphSamples("samples", sampleCount);
  const fs::path tmp = folder_.path() / "tmp", nets = folder_.path() / "nets";
  fs::create_directories(tmp);
  fs::create_directories(nets);
  const std::string net = (nets / "kept.net").string(), err = folder_ / "stderr";
  writeFile(net, "the earlier network\n");

  // Each function takes the tool's temporary folder and says whether training has got that far.
  // They are polled while the tool works, so a file or folder that is not there yet has to read as
  // false and must not throw.
  const std::pair<const char*, std::function<bool(const fs::path&)>> moments[] = {
      {"staging",
       [](const fs::path& run) {
         std::error_code ec;
         return fs::directory_iterator(run / "staging", ec) != fs::directory_iterator();
       }},
      {"training",
       [](const fs::path& run) {
         std::error_code ec;
         // When it fails, file_size returns the largest value of its type, which is above 0, so ec
         // has to be checked too.
         return fs::file_size(run / "training-set.txt", ec) > 0 && !ec;
       }},
  };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& moment : moments) {
      SCOPED_TRACE(std::string(moment.first) + ", signal " + std::to_string(signal));
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Set in the child alone. The tool's own folder is then the one entry under tmp, where
        // onlyEntry finds it.
        setenv("TMPDIR", tmp.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        // The tool takes over the forked process, so the signal sent to pid reaches it directly
        // and not a shell. A million epochs keep it at work until then, and --set names a second
        // output, which must not appear in nets either.
        execl(QUILLMARK_TOOL, "quillmark", "train", "--classic", samples.c_str(), "-e", net.c_str(),
              "--epochs", "1000000", "--set", (nets / "set.txt").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
      }
      // One limit of 60 seconds covers both the wait for the moment and the wait for the end of
      // the run.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      bool reached = false;
      while (!reached && std::chrono::steady_clock::now() < deadline) {
        const fs::path run = onlyEntry(tmp);
        reached = !run.empty() && moment.second(run);
        // A short pause, so that a stage that passes quickly is not missed between two looks.
        if (!reached) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      EXPECT_TRUE(reached);
      kill(pid, signal);
      int raw = 0;
      // With WNOHANG waitpid returns 0 while the child still runs, which lets the loop watch the
      // deadline. A child that outlasts it is killed and collected before FAIL leaves the test, so
      // no process stays behind.
      while (waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(pid, SIGKILL);
          waitpid(pid, &raw, 0);
          FAIL() << "training did not stop";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_TRUE(WIFEXITED(raw));
      // The tool has to end by an exit of its own and not by the signal: 130 for SIGINT, 143 for
      // SIGTERM and 129 for SIGHUP.
      EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
      EXPECT_EQ(lastLine(readFile(err)), "quillmark train: interrupted; '" + net + "' not written");
      EXPECT_TRUE(fs::is_empty(tmp)) << onlyEntry(tmp);
      EXPECT_EQ(onlyEntry(nets), fs::path(net));
      // onlyEntry looks at one entry, so the count is needed to show that neither the set nor a
      // temporary lies beside the network.
      EXPECT_EQ(std::distance(fs::directory_iterator(nets), {}), 1);
      EXPECT_EQ(readFile(net), "the earlier network\n");
      // Staging must not have taken any of the user's samples away or added files among them.
      EXPECT_EQ(std::distance(fs::directory_iterator(samples), {}), sampleCount);
    }
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
