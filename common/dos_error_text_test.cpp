/*
 * Holds most texts character for character, double spaces included, so a change of wording has to
 * be made here too; for code 4 only a fragment is searched.
 */
#include "common/dos_error_text.h"

#include <gtest/gtest.h>

TEST(DosErrorText, KnownCodesHaveTheirTexts) {
    EXPECT_EQ(dos_error::text(0), "");
    EXPECT_EQ(dos_error::text(2), "File not found.");
    EXPECT_EQ(dos_error::text(3), "Path not found.");
    EXPECT_EQ(dos_error::text(5), "[#5]: File access denied.  A file that is should changed may be read-only");
    EXPECT_EQ(dos_error::text(15), "Invalid drive.  Try running TARVOCFG.");
    EXPECT_NE(dos_error::text(4).find("FILES=20"), std::string::npos);
    EXPECT_EQ(dos_error::text(39), "Disk full.");
}

TEST(DosErrorText, OtherCodesAskForAReport) {
    // 7 falls in the gap between the listed codes 6 and 12.
    EXPECT_EQ(dos_error::text(7), "[#7]: DOS Error.  Please report.");
    EXPECT_EQ(dos_error::text(123), "[#123]: DOS Error.  Please report.");
}
