/*
 * Runs whole training calls and checks what they leave behind: the return code, lastError(), the
 * text set file and the saved network file. Train() scans the sample folder, writes the set,
 * trains epoch by epoch with optional callbacks, and saves the network to the path in Engine last.
 * A failure or a cancel before that save therefore leaves an older network file as it was. The
 * fixture builds its EngineState on first use, so a test can change the settings beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/tests/test_support.h"
#include "neuralnet/layer.h"
#include "neuralnet/random_weight.h"
#include "neuralnet/two_layer_network.h"

namespace quillmark {
namespace {

using testing_support::fillImage;
using testing_support::kBlack;
using testing_support::kWhite;
using testing_support::readFile;
using testing_support::splitLines;
using testing_support::TempFolder;
using testing_support::writeFile;

class TrainingPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder.path() / "samples");
    // Appending an empty part gives the path its trailing separator. Samples have their own
    // directory, which keeps set.txt and net.txt out of the scan.
    settings.sampleFolder = (folder.path() / "samples" / "").string();
    settings.trainingSetFile = folder.file("set.txt");
    settings.dumpPrefix.clear();
  }

  void sample(const std::string& name, int size = 16) {
    CImage image;
    fillImage(image, size, size, kWhite);
    // The mark is fixed, so samples of one size share the same picture and differ in their name,
    // and thus their target, only.
    image.SetPixel(3, 4, kBlack);
    ASSERT_TRUE(image.Save((folder.path() / "samples" / name).string().c_str()));
  }

  std::string networkPath() const { return folder.file("net.txt"); }

  // Builds the state once and then hands out the same one, so repeated Train() calls share it;
  // resetting state_ makes the next call build from the current settings. The path is widened char
  // by char, which assumes ASCII.
  EngineState& state() {
    if (!state_) {
      state_ = std::make_unique<EngineState>(settings);
      const std::string net = networkPath();
      state_->Engine = std::wstring(net.begin(), net.end());
    }
    return *state_;
  }

  // A few epochs only: these cases are about what happens around training.
  static TrainOptions fewEpochs(int epochs = 2) {
    TrainOptions options;
    options.epochs = epochs;
    return options;
  }

  TempFolder folder;
  EngineSettings settings;
  std::unique_ptr<EngineState> state_;
};

TEST_F(TrainingPassTest, EmptyFolderSavesTheRandomNetwork) {
  EXPECT_EQ(state().Train(), S_OK);
  EXPECT_EQ(state().lastError(), "");
  vadov::TwoLayerNetwork network(networkPath().c_str());
  EXPECT_EQ(network.getInputCount(), 256);
  EXPECT_EQ(network.getOutputCount(), 80);
  EXPECT_EQ(network.getLayer(1)->getSize(), 320);
  EXPECT_EQ(network.getLayer(2)->getSize(), 80);
  EXPECT_EQ(splitLines(readFile(settings.trainingSetFile)).size(), 16u);
}

TEST_F(TrainingPassTest, SecondTrainDoesNotDoubleTheSamples) {
  sample("0.bmp");
  sample("1.bmp");
  ASSERT_EQ(state().Train(fewEpochs(1)), S_OK);
  ASSERT_EQ(state().Train(fewEpochs(1)), S_OK);
  EXPECT_EQ(state().sampleImages.size(), 2u);
  // Each pair takes 256 + 1 + 80 + 2 = 339 lines; four pairs here would mean that the first scan
  // was kept.
  EXPECT_EQ(splitLines(readFile(settings.trainingSetFile)).size(), 16u + 2 * 339u);
}

TEST_F(TrainingPassTest, FailuresLeaveTheOldNetworkFile) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string messageStart;
    bool setWritten;
  };
  const std::vector<Case> cases = {
      {"set file cannot be written",
       [this] {
         sample("0.bmp");
         settings.trainingSetFile = folder.file("no/such/set.txt");
       },
       "TrainingSet::save_text() - Couldn't open file for writing", false},
      {"a 20 x 20 sample", [this] { sample("0.bmp", 20); },
       "TwoLayerNetwork::train() - InputLayer::setInput() - ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous case: SetUp() restores the set file path, and its create_directory()
    // accepts the existing folder, which is then emptied of old samples.
    SetUp();
    std::filesystem::remove_all(folder.path() / "samples");
    std::filesystem::create_directory(folder.path() / "samples");
    std::filesystem::remove(settings.trainingSetFile);
    c.arrange();
    // Must follow arrange(), because the state is built from the settings and the first case
    // changes them.
    state_.reset();
    writeFile(networkPath(), "the earlier network");
    EXPECT_EQ(state().Train(fewEpochs()), E_FAIL);
    EXPECT_EQ(state().lastError().rfind(c.messageStart, 0), 0u) << state().lastError();
    EXPECT_EQ(readFile(networkPath()), "the earlier network");
    // The set is saved before training starts, so the 20 x 20 sample, with 400 inputs against the
    // network's 256, fails with the set file already there.
    EXPECT_EQ(std::filesystem::exists(settings.trainingSetFile), c.setWritten);
  }
}

TEST_F(TrainingPassTest, UnwritableEngineFailsAfterEveryEpoch) {
  sample("0.bmp");
  for (const NullableWString& engine :
       {NullableWString(std::wstring()), NullableWString(std::nullopt),
        NullableWString(L"/no/such/folder/net.txt")}) {
    // An empty, a null and an unreachable path all fail at the save, after the 3 epochs, so the
    // set file is there with its one pair.
    state().Engine = engine;
    int epochsRun = 0;
    TrainOptions options = fewEpochs(3);
    options.onEpoch = [&epochsRun](int done, int) { epochsRun = done; };
    EXPECT_EQ(state().Train(options), E_FAIL);
    EXPECT_NE(state().lastError(), "");
    EXPECT_EQ(epochsRun, 3);
    EXPECT_EQ(splitLines(readFile(settings.trainingSetFile)).size(), 16u + 339u);
  }
  EXPECT_FALSE(std::filesystem::exists(networkPath()));
}

// Reports come after whole epochs at least pairsPerReport pairs apart (two samples here),
// the last one after the last epoch.
TEST_F(TrainingPassTest, TrainingBetweenReportsTrainsExactlyAsOneCall) {
  sample("0.bmp");
  sample("5.bmp");
  // The same seed before each Train() gives the same random start, without which the saved files
  // could not be compared byte for byte.
  vadov::setRandomSeed(7);
  ASSERT_EQ(state().Train(fewEpochs(5)), S_OK);
  const std::string inOneCall = readFile(networkPath());

  using Reports = std::vector<std::pair<int, int>>;
  // With 2 pairs per epoch, the gap between reports is pairsPerReport / 2 rounded down, but at
  // least 1 epoch: 3 gives 1, 4 gives 2, and 7 gives 3, so its reports fall at 3 and at the
  // closing epoch 5.
  const struct {
    int pairsPerReport;
    Reports reports;
  } cases[] = {
      {0, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {3, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {4, {{2, 5}, {4, 5}, {5, 5}}},
      {7, {{3, 5}, {5, 5}}},
      {1000, {{5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairsPerReport);
    Reports reports;
    TrainOptions options = fewEpochs(5);
    options.pairsPerReport = c.pairsPerReport;
    options.onEpoch = [&reports](int done, int epochs) { reports.emplace_back(done, epochs); };
    vadov::setRandomSeed(7);
    ASSERT_EQ(state().Train(options), S_OK);
    EXPECT_EQ(readFile(networkPath()), inOneCall);
    EXPECT_EQ(reports, c.reports);
  }
}

// The network a report sees is the one training has made so far: at the last report it
// is the network that is saved, and looking at it changes nothing.
TEST_F(TrainingPassTest, ReportsSeeTheNetworkAsTrainedSoFar) {
  sample("0.bmp");
  sample("5.bmp");
  vadov::setRandomSeed(7);
  ASSERT_EQ(state().Train(fewEpochs(4)), S_OK);
  const std::string inOneCall = readFile(networkPath());

  TrainOptions options = fewEpochs(4);
  std::vector<int> seen;
  const std::string lastSeen = folder.file("seen.net");
  options.onNetwork = [&](int done, int epochs, const vadov::MultiLayerNetwork& network) {
    seen.push_back(done);
    EXPECT_EQ(epochs, 4);
    EXPECT_EQ(network.getLayerCount(), 2);
    // Saving from inside the callback must not disturb training; this copy is later compared with
    // the file Train() writes.
    if (done == epochs) network.save(lastSeen.c_str());
  };
  vadov::setRandomSeed(7);
  ASSERT_EQ(state().Train(options), S_OK);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(readFile(networkPath()), inOneCall);
  EXPECT_EQ(readFile(lastSeen), inOneCall);
}

TEST_F(TrainingPassTest, CancelledStopsWithoutSaving) {
  sample("0.bmp");
  writeFile(networkPath(), "the earlier network");
  int epochsRun = 0;
  TrainOptions options = fewEpochs(5);
  options.onEpoch = [&epochsRun](int done, int) { epochsRun = done; };
  // Turns true through the report of epoch 2; Train() asks before it starts epoch 3, so 2 of the 5
  // epochs run.
  options.cancelled = [&epochsRun] { return epochsRun >= 2; };
  EXPECT_EQ(state().Train(options), E_ABORT);
  EXPECT_EQ(state().lastError(), "interrupted");
  EXPECT_EQ(epochsRun, 2);
  EXPECT_EQ(readFile(networkPath()), "the earlier network");

  // Cancelled before the first epoch.
  options.cancelled = [] { return true; };
  // The onEpoch callback is still set, so a counter left at 0 shows that no epoch was reported.
  epochsRun = 0;
  EXPECT_EQ(state().Train(options), E_ABORT);
  EXPECT_EQ(epochsRun, 0);
}

}  // namespace
}  // namespace quillmark
