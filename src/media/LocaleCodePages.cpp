#include "media/LocaleCodePages.h"

#include <string>

namespace harvola {

namespace {

// Wine 8's ANSI code pages of glibc's locales, and of each language alone,
// where they are not 1252: a locale is looked up by its language, country
// and script as Wine looks it up, and a pair Wine does not know (pl_XX,
// ru_UA, and sr_RS without its script) gets 1252 as there. 65001 is UTF-8,
// the page Wine gives languages Windows writes in Unicode only.
struct PageLocales {
    unsigned page;
    std::string_view names;  // separated by single blanks
};

constexpr PageLocales kPages[] = {
    {874,
     "th th_TH"},
    {932,
     "ja ja_JP"},
    {936,
     "zh zh_CN zh_SG"},
    {949,
     "ko ko_KR"},
    {950,
     "zh_HK zh_MO zh_TW"},
    {1250,
     "bs bs@latin bs_BA@latin cs cs_CZ hr hr_HR hu hu_HU pl pl_PL ro ro_RO sk sk_SK sl sl_SI sq sq_AL "
     "sr sr_ME@latin sr_RS@latin tk tk_TM"},
    {1251,
     "az@cyrillic az_AZ@cyrillic be be_BY bg bg_BG bs@cyrillic bs_BA@cyrillic ky ky_KG mk mk_MK mn "
     "mn_MN ru ru_RU sah sr@cyrillic sr_RS@cyrillic sah_RU tg tg_TJ tt tt_RU uk uk_UA uz@cyrillic "
     "uz_UZ@cyrillic"},
    {1253,
     "el el_GR"},
    {1254,
     "az az@latin az_AZ@latin tr tr_TR uz uz@latin uz_UZ@latin"},
    {1255,
     "he he_IL"},
    {1256,
     "ar ar_AE ar_BH ar_DZ ar_EG ar_IQ ar_JO ar_KW ar_LB ar_LY ar_MA ar_OM ar_QA ar_SA ar_SY ar_TN "
     "ar_YE ckb ckb_IQ fa fa_IR ku sd ug ug_CN ur ur_IN ur_PK"},
    {1257,
     "et et_EE lt lt_LT lv lv_LV"},
    {1258,
     "vi vi_VN"},
    {65001,
     "am am_ET as as_IN bn bn_BD bn_IN bo bo_CN chr chr_US dv dv_MV dz dz_BT gu gu_IN hi hi_IN hy "
     "hy_AM ka ka_GE kk kk_KZ km km_KH kn kn_IN kok kok_IN ks@devanagari ks_IN@devanagari lo lo_LA mi "
     "mi_NZ ml ml_IN mni mni_IN mr mr_IN mt mt_MT my my_MM ne ne_NP om om_ET or or_IN pa pa_IN ps "
     "ps_AF sa sa_IN sd@devanagari sd_IN@devanagari si si_LK so so_SO st st_ZA syr ta ta_IN ta_LK te "
     "te_IN ti ti_ER ti_ET ts ts_ZA ve ve_ZA yi"},
};

// The only modifiers that change the page are scripts; Wine passes over
// the others (@euro, @iqtelif, @valencia).
bool IsScript(std::string_view modifier) {
    return modifier == "latin" || modifier == "cyrillic" || modifier == "devanagari";
}

// "pl_PL.UTF-8" as "pl_PL", "sr_RS.UTF-8@latin" as "sr_RS@latin", "el_GR@euro" as "el_GR".
std::string LookupName(std::string_view locale) {
    std::string_view modifier;
    if (const size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    std::string name(locale.substr(0, locale.find('.')));
    if (IsScript(modifier)) {
        name += '@';
        name += modifier;
    }
    return name;
}

bool Lists(std::string_view names, std::string_view name) {
    while (!names.empty()) {
        const size_t blank = names.find(' ');
        if (names.substr(0, blank) == name) return true;
        if (blank == std::string_view::npos) break;
        names.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

unsigned AnsiCodePageOfLocale(std::string_view locale) {
    const std::string name = LookupName(locale);
    for (const PageLocales& entry : kPages) {
        if (Lists(entry.names, name)) return entry.page;
    }
    return 1252;
}

}  // namespace harvola
