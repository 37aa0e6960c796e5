/*
 * Checks on real files how outputs reach their targets: the bytes go to a temporary beside the
 * target that takes its name once complete, while a FIFO is written in place. Each test has a
 * folder of its own and looks at what is left there afterwards: contents, modes, links and stray
 * names. writeOutputBytes and writeOutputThrough do the job in one call; the OutputFile tests take
 * its steps singly, from open and write to commit, or to destruction without one. The last test
 * asks checkOutputsSpareInputs whether an output and an input are the same file behind their
 * names.
 */
#include "cli/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "cli/tests/temp_folder.h"

namespace quillmark {
namespace cli {
namespace {

namespace fs = std::filesystem;
using testing_support::entryNames;
using testing_support::readFile;
using testing_support::writeFile;

// The mask drops the file type bits, leaving just the permissions. A failed stat is reported but
// does not stop the test; the zeroed struct then gives 0.
mode_t permissions(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777;
}

class OutputFileTest : public ::testing::Test {
 protected:
  // The names in the folder, temporaries included (they start with a dot).
  std::vector<std::string> entries() const { return entryNames(folder_.path()); }

  TempFolder folder_;
};

TEST_F(OutputFileTest, NewAndReplacedFilesGetTheModeANormalWriteGives) {
  const std::string path = folder_ / "out.txt";
  std::string error;
  ASSERT_TRUE(writeOutputBytes(path, "first\n", error)) << error;
  EXPECT_EQ(readFile(path), "first\n");
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(permissions(path), 0666u & ~mask);

  // A private file stays private when it is replaced.
  chmod(path.c_str(), 0600);
  ASSERT_TRUE(writeOutputBytes(path, "second\n", error)) << error;
  EXPECT_EQ(readFile(path), "second\n");
  EXPECT_EQ(permissions(path), 0600u);
  // The exact list also shows that neither write left its temporary behind.
  EXPECT_EQ(entries(), std::vector<std::string>{"out.txt"});

  // Root replacing someone's file leaves it theirs, as writing into it would.
  if (geteuid() == 0) {
    // The ids need not belong to anyone. They differ from each other so that a mixed-up owner and
    // group would show.
    ASSERT_EQ(chown(path.c_str(), 12345, 12346), 0);
    ASSERT_TRUE(writeOutputBytes(path, "third\n", error)) << error;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 12346u);
  }
}

TEST_F(OutputFileTest, ASymlinkStaysALinkAndItsTargetIsReplaced) {
  fs::create_directories(folder_.path() / "real");
  const std::string real = folder_ / "real/net.txt";
  writeFile(real, "old\n");
  const std::string link = folder_ / "link.txt";
  fs::create_symlink("real/net.txt", link);  // relative to the link's folder
  const std::string dangling = folder_ / "dangling.txt";
  // The folder real exists but new.txt does not, so the write has to create the file the link
  // names instead of replacing the link.
  fs::create_symlink("real/new.txt", dangling);

  std::string error;
  ASSERT_TRUE(writeOutputBytes(link, "new\n", error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(real), "new\n");
  ASSERT_TRUE(writeOutputBytes(dangling, "made\n", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(readFile(folder_ / "real/new.txt"), "made\n");
  // The temporary went beside the file the link names, and is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path() / "real"), {}), 2);
}

TEST_F(OutputFileTest, AFifoIsWrittenInPlace) {
  const std::string fifo = folder_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing blocks until someone opens it for reading, so the reader needs a
  // thread of its own. It sees the end of the data when the writer closes.
  std::thread reader([&] { received = readFile(fifo); });
  std::string error;
  const bool written = writeOutputBytes(fifo, "through the pipe\n", error);
  // Joined before any check: received belongs to the thread until then, and leaving the test with
  // a joinable thread would end the process. That is why the result is kept in a bool rather than
  // asserted at once.
  reader.join();
  EXPECT_TRUE(written) << error;
  EXPECT_EQ(received, "through the pipe\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

TEST_F(OutputFileTest, ANamedWriterReachesAFifoThroughTheScratchFolder) {
  const std::string fifo = folder_ / "pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received, seenName;
  std::thread reader([&] { received = readFile(fifo); });
  PrivateTempDir scratch;
  std::string error;
  const bool written = writeOutputThrough(
      fifo,
      [&](const std::string& path, std::string&) {
        // The writer gets a name, not the FIFO itself; it is kept to check below where the name
        // pointed.
        seenName = path;
        writeFile(path, "picture");
        return true;
      },
      scratch, error);
  reader.join();
  EXPECT_TRUE(written) << error;
  EXPECT_EQ(received, "picture");
  // The scratch name keeps the target's extension, which matters to a writer that picks its
  // picture format by it.
  EXPECT_EQ(fs::path(seenName).extension(), ".png");
  EXPECT_NE(fs::path(seenName).parent_path(), folder_.path());
  ASSERT_FALSE(scratch.path().empty());
  // The scratch folder outlives the call, but the file written into it must be gone.
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

// Whatever fails, an old file keeps its contents and nothing new is left in the folder.
TEST_F(OutputFileTest, AFailureLeavesNothingBehind) {
  writeFile(folder_ / "kept.png", "old");
  fs::create_directories(folder_.path() / "folder");
  PrivateTempDir scratch;
  // It fails after writing part of the data and sets no message, so the expected error is the bare
  // "cannot write" with no reason after it.
  const auto failingWriter = [](const std::string& path, std::string&) {
    writeFile(path, "half");
    return false;
  };
  const auto goodWriter = [](const std::string& path, std::string&) {
    writeFile(path, "whole");
    return true;
  };
  // The first two cases fail in the writer, over an old file and over a new name. The last two
  // have a writer that works and a target that cannot be written.
  const struct {
    std::string target;
    NamedFileWriter writer;
    std::string message;
  } cases[] = {
      {folder_ / "kept.png", failingWriter, "cannot write '" + (folder_ / "kept.png") + "'"},
      {folder_ / "new.png", failingWriter, "cannot write '" + (folder_ / "new.png") + "'"},
      {folder_ / "no/such.png", goodWriter,
       "cannot write '" + (folder_ / "no/such.png") + "': No such file or directory"},
      {folder_ / "folder", goodWriter,
       "cannot write '" + (folder_ / "folder") + "': it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string error;
    EXPECT_FALSE(writeOutputThrough(c.target, c.writer, scratch, error));
    EXPECT_EQ(error, c.message);
    // Checked after every case, not just the one aimed at kept.png, so damage done by any of them
    // shows up under its own trace.
    EXPECT_EQ(readFile(folder_ / "kept.png"), "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "kept.png"}));
  }
}

TEST_F(OutputFileTest, ATemporaryNotCommittedIsRemoved) {
  {
    // The inner block ends the OutputFile's life without a commit; its destructor has to remove
    // the temporary before the folder is listed.
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(folder_ / "out.txt", error)) << error;
    ASSERT_TRUE(file.write("part", 4, error)) << error;
    EXPECT_TRUE(fs::exists(file.temporaryPath()));
    EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), folder_.path());
    // Until the commit, the target's own name does not appear, even though data has been written.
    EXPECT_FALSE(fs::exists(folder_ / "out.txt"));
  }
  EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFileTest, ANewFileNeverReplacesOneThatAppeared) {
  writeFile(folder_ / "0_0000.bmp", "someone else's");
  OutputFile file;
  std::string error;
  // Opening succeeds although the name is already taken; in this mode the clash is reported by
  // commit.
  ASSERT_TRUE(file.open(folder_ / "0_0000.bmp", error, OutputMode::kCreateNew)) << error;
  ASSERT_TRUE(file.write("mine", 4, error));
  EXPECT_FALSE(file.commit(error));
  // nameTaken tells this failure from others, so a caller knows that another name may work. The
  // temporary survives the failed commit: after retarget the second commit delivers "mine" without
  // writing it again.
  EXPECT_TRUE(file.nameTaken());
  file.retarget(folder_ / "0_0001.bmp");
  ASSERT_TRUE(file.commit(error)) << error;
  EXPECT_EQ(readFile(folder_ / "0_0000.bmp"), "someone else's");
  EXPECT_EQ(readFile(folder_ / "0_0001.bmp"), "mine");
  EXPECT_EQ(entries(), (std::vector<std::string>{"0_0000.bmp", "0_0001.bmp"}));
}

TEST_F(OutputFileTest, AReadOnlyFileIsRefusedAsAnOpenWouldRefuseIt) {
  // Permission bits do not stop root, so the refusal cannot be seen there.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  writeFile(folder_ / "locked.txt", "old");
  chmod((folder_ / "locked.txt").c_str(), 0444);
  std::string error;
  EXPECT_FALSE(writeOutputBytes(folder_ / "locked.txt", "new", error));
  EXPECT_NE(error.find("locked.txt"), std::string::npos);
  EXPECT_EQ(readFile(folder_ / "locked.txt"), "old");
}

TEST_F(OutputFileTest, OutputsThatNameAnInputAreFound) {
  const std::string page = folder_ / "page.png";
  writeFile(page, "page");
  fs::create_symlink("page.png", folder_ / "link.png");
  fs::create_hard_link(page, folder_ / "hard.png");
  const std::string fifo = folder_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // spared means the output does not overwrite the input. A symlink and a hard link lead to the
  // same file under another name. In the "missing/.." case there is no file to compare, so the
  // paths themselves must be resolved to match. The pipe and "-" are spared although both names
  // are equal.
  const struct {
    std::string output;
    std::string input;
    bool spared;
  } cases[] = {
      {page, page, false},
      {folder_ / "./page.png", page, false},
      {folder_ / "link.png", page, false},
      {folder_ / "hard.png", page, false},
      {folder_ / "out.txt", page, true},
      {folder_ / "missing/../out.txt", folder_ / "out.txt", false},  // neither exists yet
      {fifo, fifo, true},                                            // written in place
      {"-", "-", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + " vs " + c.input);
    std::string error;
    // An unrelated input comes first, so the check has to look beyond the first one.
    EXPECT_EQ(checkOutputsSpareInputs({c.output}, {folder_ / "other", c.input}, error), c.spared);
    if (!c.spared) {
      // The message quotes the output as the caller spelled it, not the resolved path.
      EXPECT_EQ(error, "'" + c.output + "' is both an input and an output; nothing written");
    }
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
