// The playlist's default code page: the ANSI code page Wine gives the game
// in the player's locale, kept only where the game can read it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "media/CodePage.h"
#include "media/LocaleCodePages.h"
#include "support/Fixtures.h"
#include "support/SessionHarness.h"

using namespace harvola;

TEST(LocaleCodePages, EachLocaleGetsThePageOfItsLanguageCountryAndScript) {
    struct Case {
        const char* locale;
        unsigned page;
    };
    // As Wine 8 answers GetACP() with LC_ALL set to each.
    const Case cases[] = {
        // Nothing, C and POSIX, languages of Windows-1252, and pairs Wine does not know.
        {"", 1252}, {"C", 1252}, {"C.UTF-8", 1252}, {"POSIX", 1252}, {"en_US.UTF-8", 1252}, {"de_DE@euro", 1252},
        {"pt_BR.UTF-8", 1252}, {"eo", 1252}, {"pl_XX", 1252}, {"plx_PL", 1252}, {"ru_UA", 1252}, {"el_CY", 1252},
        // Central European; the character set plays no part.
        {"pl_PL.UTF-8", 1250}, {"pl_PL.ISO-8859-2", 1250}, {"pl", 1250}, {"pl.UTF-8", 1250}, {"cs_CZ.UTF-8", 1250},
        {"hu_HU", 1250}, {"ro_RO.UTF-8", 1250}, {"sk_SK", 1250}, {"sl_SI", 1250}, {"hr_HR", 1250}, {"sq_AL", 1250},
        {"tk_TM", 1250},
        // A script's modifier counts, others do not; where Windows needs the
        // script, a locale without it is unknown.
        {"sr_RS.UTF-8@latin", 1250}, {"sr_ME@latin", 1250}, {"sr_RS@cyrillic", 1251}, {"sr_RS.UTF-8", 1252},
        {"sr_ME", 1252}, {"sr", 1250}, {"bs_BA@latin", 1250}, {"bs_BA", 1252}, {"az_AZ@latin", 1254},
        {"az_AZ", 1252}, {"az_AZ@cyrillic", 1251}, {"uz_UZ@cyrillic", 1251}, {"be_BY@latin", 1252},
        {"el_GR@euro", 1253}, {"tt_RU@iqtelif", 1251}, {"ks_IN@devanagari", 65001}, {"ks_IN", 1252},
        {"ru_RU.UTF-8", 1251}, {"ru_RU.KOI8-R", 1251}, {"uk_UA", 1251}, {"be_BY", 1251}, {"bg_BG", 1251},
        {"mk_MK", 1251}, {"el_GR.UTF-8", 1253}, {"tr_TR.UTF-8", 1254}, {"he_IL.UTF-8", 1255},
        {"ar_EG.UTF-8", 1256}, {"fa_IR", 1256}, {"ur_PK", 1256}, {"lt_LT.UTF-8", 1257}, {"lv_LV", 1257},
        {"et_EE", 1257}, {"vi_VN", 1258}, {"th_TH.UTF-8", 874},
        // The double-byte pages; Chinese by where it is written.
        {"ja_JP.UTF-8", 932}, {"ja_JP.eucJP", 932}, {"ko_KR.UTF-8", 949}, {"zh_CN.UTF-8", 936}, {"zh_SG", 936},
        {"zh", 936}, {"zh_TW.UTF-8", 950}, {"zh_HK.Big5-HKSCS", 950}, {"zh_MO", 950},
        // Languages Windows writes in Unicode only: UTF-8.
        {"hi_IN.UTF-8", 65001}, {"ka_GE", 65001}, {"hy_AM", 65001}, {"kk_KZ", 65001}, {"mt_MT", 65001},
    };
    for (const Case& c : cases) EXPECT_EQ(AnsiCodePageOfLocale(c.locale), c.page) << c.locale;
}

// The rule both systems follow, each with its own tables: a page the game
// reads is kept, the double-byte pages give way to WINDOWS-1252.
TEST(LocaleCodePages, APageTheGameCannotReadGivesWayToWindows1252AndSaysSo) {
    for (const char* name : {"WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1253", "WINDOWS-1257", "WINDOWS-874", "UTF-8"}) {
        const CodePageChoice choice = GameReadableChoice(name, "from LANG=x");
        EXPECT_EQ(choice.name, name);
        EXPECT_EQ(choice.reason, "from LANG=x");
    }
    for (const std::string name : {"WINDOWS-932", "WINDOWS-936", "WINDOWS-949", "WINDOWS-950", "NO-SUCH-PAGE"}) {
        const CodePageChoice choice = GameReadableChoice(name, "from LANG=x");
        EXPECT_EQ(choice.name, "WINDOWS-1252") << name;
        EXPECT_EQ(choice.reason, "from LANG=x, whose " + name + " the game cannot read");
    }
    // The Windows names of pages iconv spells CPnnn convert as on Windows.
    EXPECT_EQ(CodePage::Open("WINDOWS-932").value().Encode("\xe3\x81\x82"), "\x82\xa0");  // あ
}

#ifndef _WIN32
// The window's session takes its page from the locale it was started in.
TEST(LocaleCodePages, TheWindowWritesThePolishTitleInThePageOfItsLocale) {
    struct Restore {
        std::optional<std::string> saved;
        Restore() {
            if (const char* value = std::getenv("LC_ALL")) saved = value;
        }
        ~Restore() { saved ? setenv("LC_ALL", saved->c_str(), 1) : unsetenv("LC_ALL"); }
    } restore;
    struct Case {
        const char* locale;
        std::string title;
    };
    for (const Case& c : {Case{"pl_PL.UTF-8", "\xa3\xf3" "d\x9f Ensemble"}, Case{"C", "?\xf3" "d? Ensemble"}}) {
        setenv("LC_ALL", c.locale, 1);
        fixtures::SessionHarness h;
        const std::string mp3 = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
        fixtures::AddId3v2(mp3, {"\xc5\x81\xc3\xb3" "d\xc5\xba Ensemble", "", "", ""}, 4, fixtures::TextEncoding::Utf8);
        h.Drop({mp3});
        ASSERT_TRUE(h.Start().Succeeded());
        EXPECT_EQ(h.Playlist(), "#EXTM3U\r\n#EXTINF:1," + c.title + "\r\nHVRFileG00000.mp3\r\n") << c.locale;
    }
}
#endif
