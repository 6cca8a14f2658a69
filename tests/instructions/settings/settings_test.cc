// The file-setting instructions: directories and names as the report then takes them.
#include "instructions/settings/settings.h"

#include <gtest/gtest.h>

#include "testkit/harness.h"

namespace vek {
namespace {

using testing::InProcessRun;

TEST(FileSettingsTest, DirectoriesAndNames) {
  InProcessRun p;
  p.fs.AddFile("C:\\JOBS\\RUN1.DAT",
               "outdir,C:\\OUT\r\nindir,D:\\IN\\\r\nlibdir,lib\r\noutput,\" b.scn \"\r\n"
               "input,Src.Scn\r\noutdir,E:\\\r\nEND\r\n");
  // The job name has no extension and is in lower case, yet it finds RUN1.DAT, and the report name
  // is formed from it in upper case.
  p.Carry("c:\\jobs\\run1");
  const FileSettings& f = p.run->files;
  // The later outdir replaces the earlier one, even though it comes after input.
  EXPECT_EQ(f.outputDirectory, "E:\\");
  EXPECT_EQ(f.inputDirectory, "D:\\IN\\");
  EXPECT_EQ(f.libraryDirectory, "lib\\");
  // Quotes keep the spaces around the name.
  EXPECT_EQ(f.outputName, " b.scn ");
  EXPECT_EQ(f.inputName, "Src.Scn");
  EXPECT_EQ(f.reportName, "C:\\JOBS\\RUN1.RPT");
  EXPECT_EQ(f.temporaryName, "");

  EXPECT_EQ(AddTrailingBackslash("C:\\OUT"), "C:\\OUT\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\OUT\\"), "C:\\OUT\\");
  EXPECT_EQ(AddTrailingBackslash(""), "\\");
}

TEST(FileSettingsTest, ReportNameOnlyFromInput) {
  InProcessRun p;
  p.fs.AddFile("JOBS.DAT", "output,x.scn\r\nEND\r\n");
  p.Carry("jobs.txt");
  // With no input instruction in the job, the report name stays empty.
  EXPECT_EQ(p.run->files.reportName, "");
}

}  // namespace
}  // namespace vek
