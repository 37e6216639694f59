/*
 * Checks the host's option helpers without a browser. Each download and user-interface option must
 * map to its own bit, and the combined words must give the expected totals. A pair of flag words
 * must turn into specific engine settings. Writing the FPU control word must leave its exception
 * bits masked.
 */
#include "components/browserhost/WebHostOptions.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

using D = TDownloadControlOption;
using U = TUserInterfaceOption;

TEST(WebHostFlags, EveryMemberHasItsOwnBit)
{
    std::uint32_t all = 0;
    // Steps through the 19 download-control members, one set holding a single member at a time.
    for (std::size_t i = 0; i < 19; ++i) {
        TDownloadControlOptions one{static_cast<D>(i)};
        std::uint32_t v = DownloadControlFlagsOf(one);
        // A power of two cleared of its lowest set bit gives zero; for example v = 0x10 gives 0x10
        // & 0x0F = 0.
        EXPECT_EQ(v & (v - 1), 0u) << i;
        // A bit already collected from an earlier member would make two members share a flag.
        EXPECT_EQ(all & v, 0u) << i;
        all |= v;
    }
    EXPECT_EQ(all, 0xF007FFF0u);
    all = 0;
    // The 17 user-interface members are only checked for overlap, not for being single bits.
    for (std::size_t i = 0; i < 17; ++i) {
        std::uint32_t v = HostUIFlagsOf(TUserInterfaceOptions{static_cast<U>(i)});
        EXPECT_EQ(all & v, 0u) << i;
        all |= v;
    }
    EXPECT_EQ(all & 0x8000u, 0u);  // no member has 0x8000
    EXPECT_EQ(all, 0x37FFFu);
}

TEST(WebHostFlags, WhatTheBrowseViewsFlagsMakeOfTheEngine)
{
    // The browse view's sets.
    web::WebEngineSettings s =
        EngineSettingsFor(DownloadControlFlagsOf({D::DLCTL_DLIMAGES, D::DLCTL_VIDEOS, D::DLCTL_NO_SCRIPTS,
                                                  D::DLCTL_NO_JAVA, D::DLCTL_NO_RUNACTIVEXCTLS,
                                                  D::DLCTL_NO_DLACTIVEXCTLS, D::DLCTL_SILENT, D::DLCTL_OFFLINE}),
                          HostUIFlagsOf({U::OPENNEWWIN, U::ENABLE_FORMS_AUTOCOMPLETE}));
    EXPECT_FALSE(s.pageScripts);
    EXPECT_TRUE(s.loadImages);
    EXPECT_TRUE(s.media);
    EXPECT_TRUE(s.linksOpenExternally);
    EXPECT_TRUE(s.textSelection);
    EXPECT_TRUE(s.scrollbars);

    // With no flags at all, page scripts run while images, media and external links stay off.
    web::WebEngineSettings none = EngineSettingsFor(0, 0);
    EXPECT_TRUE(none.pageScripts);
    EXPECT_FALSE(none.loadImages);
    EXPECT_FALSE(none.media);
    EXPECT_FALSE(none.linksOpenExternally);
    web::WebEngineSettings dialog = EngineSettingsFor(0x70, 0x1 | 0x8);
    EXPECT_FALSE(dialog.textSelection);
    EXPECT_FALSE(dialog.scrollbars);
}

TEST(FpuControlWord, ExceptionsStayMaskedWhateverIsWritten)
{
    const std::uint16_t before = ReadFpuControlWord();
    // The low six bits are forced on and the rest kept: 0x1300 | 0x3F = 0x133F.
    EXPECT_EQ(MaskedControlWord(0x1300), 0x133F);
    WriteFpuControlWord(0x1300);  // asks for all six traps
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(ReadFpuControlWord() & 0x3F, 0x3F);
    // The precision and rounding bits that were asked for survive the masking.
    EXPECT_EQ(ReadFpuControlWord() & 0x1F00, 0x1300);
#endif
    WriteFpuControlWord(before);
    // Restoring the saved word reads back its masked form, so the test leaves the unit as it found
    // it.
    EXPECT_EQ(ReadFpuControlWord(), MaskedControlWord(before));
    EXPECT_EQ(SavedFPUControlWord & 0x3F, 0x3F);  // the program starts masked
}

}  // namespace
}  // namespace ql
