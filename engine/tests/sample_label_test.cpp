#include "engine/sample_label.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace {

TEST(SampleLabelTest, ReadsTheNumberTheNameBeginsWith) {
  const std::string folder = "C:\\fontfiles\\";
  struct Case {
    std::string path;
    bool ok;
    int label;
  };
  const Case cases[] = {
      {folder + "12.bmp", true, 12},
      {folder + "12a.bmp", true, 12},
      {folder + "a12.bmp", true, 12},
      {folder + "12aa.bmp", true, 12},
      {folder + "0.bmp", true, 0},
      {folder + "0a.bmp", true, 0},
      {folder + "26.bmp", true, 26},
      {folder + "79.bmp", true, 79},
      {folder + "27.png", true, 27},  // the extension stays; the number ends at the dot
      {folder + "27.BMP", true, 27},
      {folder + "x.bmp", true, 0},
      {folder + "a.bmp", true, 0},
      {folder + "A5.bmp", true, 0},  // upper-case A is not removed
      {folder + " \t7.bmp", true, 7},
      {folder + "+7.bmp", true, 7},
      {folder + "-0.bmp", true, 0},
      {folder + "007.bmp", true, 7},
      {folder + "1.bmp2", true, 12},
      {folder + "1.b.bmpmp2", true, 12},  // removal repeats until none is left
      {"C:\\fontfiles\\C:\\fontfiles\\5.bmp", true, 5},
      {folder + "80.bmp", false, 0},
      {folder + "95.bmp", false, 0},
      {folder + "-1.bmp", false, 0},
      {folder + "99999999999999999999999.bmp", false, 0},
      {folder + "-99999999999999999999999.bmp", false, 0},
  };
  for (const Case& c : cases) {
    int label = -42;
    EXPECT_EQ(sampleLabel(c.path, folder, label), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(label, c.label) << c.path;
    }
  }
}

TEST(SampleLabelTest, FolderRemovalIsExactAndCaseSensitive) {
  int label = -1;
  // Not the folder string: its digits are read.
  EXPECT_TRUE(sampleLabel("4/3.bmp", "/samples/", label));
  EXPECT_EQ(label, 4);
  // An empty folder string removes nothing.
  EXPECT_TRUE(sampleLabel("9.bmp", "", label));
  EXPECT_EQ(label, 9);
  // Native folders work the same way.
  EXPECT_TRUE(sampleLabel("/tmp/x/61a.bmp", "/tmp/x/", label));
  EXPECT_EQ(label, 61);
}

}  // namespace
}  // namespace quillmark
