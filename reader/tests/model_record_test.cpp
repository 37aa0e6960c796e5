#include "reader/model_record.h"

#include <gtest/gtest.h>

#include <string>

#include "neuralnet/multi_layer_network.h"
#include "reader/model_for_network.h"
#include "tests/support/temp_folder.h"

namespace quillmark {
namespace reader {
namespace {

// The record survives the network file: written, read back, and identified.
TEST(ModelRecord, SurvivesTheNetworkFile) {
  testing_support::TempFolder folder;
  for (int grid : {12, 16, 20}) {
    const GreyGridModel model(grid);
    vadov::MultiLayerNetwork net(model.inputCount());
    net.addLayer(3);
    net.addLayer(model.classCount());
    net.setMetaData(modelRecord(model));
    const std::string file = (folder.path() / "v2.net").string();
    net.save(file.c_str());
    vadov::MultiLayerNetwork read(file.c_str());
    EXPECT_EQ(read.getMetaData(), modelRecord(model));
    NetworkModel found;
    std::string error;
    ASSERT_TRUE(identifyModel(read.getInputCount(), read.getOutputCount(), read.getMetaData(),
                              found, error))
        << error;
    EXPECT_EQ(found.kind, NetworkModel::Kind::kGreyGrid);
    EXPECT_EQ(found.grid, grid);
  }
}

// A network without a record is classic when it has the classic sizes, whatever else its
// metadata says.
TEST(ModelRecord, ClassicNetworksNeedNoRecord) {
  for (const char* metadata : {"", "trained by hand", "grid 16"}) {
    NetworkModel found;
    found.kind = NetworkModel::Kind::kGreyGrid;
    std::string error;
    for (int outputs : {80, 81}) {
      EXPECT_TRUE(identifyModel(256, outputs, metadata, found, error)) << metadata;
      EXPECT_EQ(found.kind, NetworkModel::Kind::kClassic);
    }
  }
}

// Every network no model fits is refused, and the message says what is wrong.
TEST(ModelRecord, RefusesWhatNoModelFits) {
  const GreyGridModel model(16);
  const std::string record = modelRecord(model);
  // The record with the line of `key` replaced.
  auto replaced = [&record](const std::string& key, const std::string& with) {
    std::string text = "\n" + record + "\n";
    const std::size_t at = text.find("\n" + key + " ") + 1;
    text.replace(at, text.find('\n', at) - at, with);
    return text.substr(1, text.size() - 2);
  };
  struct Case {
    int inputs;
    int outputs;
    std::string metadata;
    const char* message;
  } cases[] = {
      {100, 10, "", "records no glyph model and is not a classic 256-80 network"},
      {256, 79, "", "records no glyph model and is not a classic 256-80 network"},
      {261, 94, replaced("glyph-model", "glyph-model stroke-3"), "glyph model 'stroke-3'"},
      {261, 94, replaced("grid", "grid sixteen"), "no usable grid ('sixteen')"},
      {261, 94, replaced("grid", "grid 2"), "no usable grid ('2')"},
      {261, 94, replaced("geometry", "geometry width,height"), "geometry inputs 'width,height'"},
      {261, 94, replaced("classes", "classes 32-126"), "classes '32-126'"},
      {256, 80, record, "has 256 inputs and 80 outputs, but its glyph model (grid 16) needs 261"},
      {261, 95, record, "needs 261 and 94"},
  };
  for (const Case& c : cases) {
    NetworkModel found;
    std::string error;
    EXPECT_FALSE(identifyModel(c.inputs, c.outputs, c.metadata, found, error)) << c.metadata;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The reading path feeds a network by its record: the grey grid of the recorded size, or
// nothing for a model it does not know.
TEST(ModelRecord, ChoosesTheReadingPathsModel) {
  const GreyGridModel model(20);
  vadov::MultiLayerNetwork net(model.inputCount());
  net.addLayer(2);
  net.addLayer(model.classCount());
  net.setMetaData(modelRecord(model));
  std::string error;
  const std::unique_ptr<GlyphModel> chosen = modelForNetwork(net, error);
  ASSERT_NE(chosen, nullptr) << error;
  EXPECT_EQ(chosen->inputCount(), model.inputCount());
  EXPECT_EQ(chosen->classText(11), ",");
  ASSERT_NE(dynamic_cast<const GreyGridModel*>(chosen.get()), nullptr);
  EXPECT_EQ(dynamic_cast<const GreyGridModel*>(chosen.get())->grid(), 20);
  net.setMetaData("glyph-model strokes-2");
  EXPECT_EQ(modelForNetwork(net, error), nullptr);
  EXPECT_NE(error.find("'strokes-2', which this version does not know"), std::string::npos)
      << error;
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
