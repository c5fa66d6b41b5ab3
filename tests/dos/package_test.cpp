// The DOS package (SREDNIA.ZIP, the DOS build's target `package`) as a user of FreeDOS's package
// tools gets it: unpacked into a drive, its description (APPINFO\SREDNIA.LSM) with the fields
// those tools read, each on one line, the manual and the licence as texts, all with DOS's line
// ends, the sources, and the program run from BIN\ as a checker runs it, its input and output
// redirected.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "dosbox_run.h"
#include "support/dialogue_text.h"

namespace dos {
namespace {

// Every line of `text` ends in CR LF, and none has a CR or an LF of its own elsewhere.
bool has_dos_lines(std::string_view text) {
  if (text.empty() || text.substr(text.size() - 2) != "\r\n") return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')) return false;
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) return false;
  }
  return true;
}

TEST(dos, ThePackageUnpacksAndItsProgramRunsFromBin) {
  DosBoxRun dosbox("package");
  ASSERT_TRUE(dosbox.unpack(std::filesystem::path{SREDNIA_DOS_BUILD_DIR} / "SREDNIA.ZIP"))
      << "no package: cmake --build --preset dos --target package";

  const std::string lsm = dosbox.get("APPINFO/SREDNIA.LSM");
  EXPECT_TRUE(has_dos_lines(lsm));
  EXPECT_EQ(lsm.substr(0, 8), "Begin3\r\n");
  EXPECT_EQ(lsm.substr(lsm.size() - 5), "End\r\n");
  for (const char* field :
       {"\r\nTitle:          srednia\r\n", "\r\nVersion:        ", "\r\nEntered-date:   ",
        "\r\nDescription:    ", "\r\nSummary:        ", "\r\nKeywords:       ",
        "\r\nAuthor:         ", "\r\nMaintained-by:  ", "\r\nPrimary-site:   ",
        "\r\nPlatforms:      ", "\r\nCopying-policy: MIT License\r\n"}) {
    EXPECT_NE(lsm.find(field), std::string::npos) << field;
  }
  // The tools show the description as the package's one line, and the summary as its long text.
  const std::size_t description = lsm.find("\r\nDescription:    ") + 2;
  const std::size_t after = lsm.find("\r\n", description) + 2;
  EXPECT_EQ(lsm.substr(after, 8), "Summary:") << "the description goes on past its line";
  EXPECT_LE(after - description - 2, 80U) << "a description longer than a line";
  const std::string manual = dosbox.get("DOC/SREDNIA/SREDNIA.TXT");
  EXPECT_TRUE(has_dos_lines(manual));
  EXPECT_NE(manual.find("SREDNIA <IN.TXT >OUT.TXT"), std::string::npos);
  const std::string licence = dosbox.get("DOC/SREDNIA/LICENSE.TXT");
  EXPECT_TRUE(has_dos_lines(licence));
  EXPECT_EQ(licence.substr(0, 55), "MIT License\r\n\r\nCopyright (c) 2026 the srednia authors\r\n");
  EXPECT_TRUE(dosbox.exists("SOURCE/SREDNIA/SOURCES.ZIP")) << "the package carries no sources";
  EXPECT_TRUE(dosbox.get("BIN/SREDNIA.COM") == dosbox.get("SREDNIA.COM"))
      << "BIN\\SREDNIA.COM is not the SREDNIA.COM of the build: the package is older";

  dosbox.put("I.TXT", "3\r\n5\r\n4\r\n4\r\n");
  dosbox.line("BIN\\SREDNIA <I.TXT >O.TXT");
  dosbox.keep_errorlevel("R.TXT");
  ASSERT_TRUE(dosbox.run(60)) << "DOSBox did not end: a run hangs";
  EXPECT_EQ(dosbox.get("O.TXT"), support::dialogue(3, "4.333333", "\r\n"));
  EXPECT_EQ(dosbox.errorlevel("R.TXT"), 0);
}

}  // namespace
}  // namespace dos
