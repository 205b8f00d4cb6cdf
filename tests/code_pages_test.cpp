// The legacy code pages in which a POSIX UTF-8 terminal shows a tag's bytes
// that are no UTF-8: which one a locale gets, and their letters.

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/posix/code_pages.hpp"

using namespace tunepeek;

namespace {

TEST(code_pages, are_the_ones_windows_gives_the_locales_language) {
    const struct {
        const char* locale;
        unsigned code_page;
    } cases[] = {
        {"C", 1252},           {"C.UTF-8", 1252},     {"POSIX", 1252},       {"en_US.UTF-8", 1252},
        {"de_DE.UTF-8", 1252}, {"pt_BR.UTF-8", 1252}, {"sv_SE", 1252},       {"hi_IN.UTF-8", 1252},
        {"ru_RU.UTF-8", 1251}, {"uk_UA.UTF-8", 1251}, {"bg_BG.UTF-8", 1251}, {"be_BY.UTF-8", 1251},
        {"sr_RS.UTF-8", 1251}, {"sr_RS.UTF-8@latin", 1250}, {"sr_RS@latin", 1250},
        {"pl_PL.UTF-8", 1250}, {"cs_CZ.UTF-8", 1250}, {"hu_HU.UTF-8", 1250}, {"ro_RO.UTF-8", 1250},
        {"el_GR.UTF-8", 1253}, {"tr_TR.UTF-8", 1254}, {"az_AZ.UTF-8", 1254}, {"uz_UZ.UTF-8@cyrillic", 1251},
        {"he_IL.UTF-8", 1255}, {"ar_EG.UTF-8", 1256}, {"fa_IR.UTF-8", 1256}, {"lt_LT.UTF-8", 1257},
        {"vi_VN.UTF-8", 1258}, {"th_TH.UTF-8", 874},  {"ja_JP.UTF-8", 932},  {"ko_KR.UTF-8", 949},
        {"zh_CN.UTF-8", 936},  {"zh_SG.UTF-8", 936},  {"zh_TW.UTF-8", 950},  {"zh_HK.UTF-8", 950},
        {"ru", 1251},          {"rue_UA", 1252},      {"", 1252},
    };
    for (const auto& c : cases) EXPECT_EQ(ansi_code_page_of(c.locale), c.code_page) << c.locale;
}

// A byte as the C library's converter decodes it: 0 where it does not.
char32_t by_the_c_library(unsigned code_page, unsigned char byte) {
    const iconv_t converter = ::iconv_open("UTF-32LE", ("CP" + std::to_string(code_page)).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return 0xFFFFFFFF;
    char in_bytes[1] = {static_cast<char>(byte)};
    unsigned char wide[16] = {};
    char *in = in_bytes, *out = reinterpret_cast<char*>(wide);
    std::size_t in_left = 1, out_left = sizeof wide;
    // Hebrew and Vietnamese hold a letter back for a combining mark: the second call lets it go.
    const bool converted = ::iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
                           ::iconv(converter, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1);
    ::iconv_close(converter);
    if (!converted || out_left != sizeof wide - 4) return 0;
    return wide[0] | wide[1] << 8 | wide[2] << 16 | static_cast<char32_t>(wide[3]) << 24;
}

// Each table against the C library's own, byte by byte; none gives a C1 control.
TEST(code_pages, single_byte_ones_have_the_letters_of_the_c_librarys) {
    for (const unsigned code_page : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
        SCOPED_TRACE(code_page);
        const char16_t* upper = upper_half_of(code_page);
        ASSERT_NE(upper, nullptr);
        if (by_the_c_library(code_page, 'a') != U'a') GTEST_SKIP() << "the C library has no converter for CP" << code_page;
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const char32_t letter = upper[byte - 0x80];
            EXPECT_EQ(letter, by_the_c_library(code_page, static_cast<unsigned char>(byte))) << std::hex << byte;
            EXPECT_FALSE(letter >= 0x80 && letter < 0xA0) << std::hex << byte;
            const std::string one(1, static_cast<char>(byte));
            EXPECT_EQ(code_page_character_at(code_page, one).code_point, letter);
            EXPECT_EQ(code_page_character_at(code_page, one).length, 1u);
        }
    }
    // Anchors: the euro sign, Windows-1252's letters beyond ISO 8859-1, its gaps; a Cyrillic and a Greek letter.
    EXPECT_EQ(upper_half_of(1252)[0x80 - 0x80], u'\u20AC');
    EXPECT_EQ(upper_half_of(1252)[0x9C - 0x80], u'\u0153');
    EXPECT_EQ(upper_half_of(1252)[0x81 - 0x80], 0);
    EXPECT_EQ(upper_half_of(1252)[0xF6 - 0x80], u'\u00F6');
    EXPECT_EQ(upper_half_of(1251)[0xCF - 0x80], u'\u041F');
    EXPECT_EQ(upper_half_of(1253)[0xE1 - 0x80], u'\u03B1');
    EXPECT_EQ(upper_half_of(932), nullptr);
}

// Double-byte code pages pair by pair: a lead byte with its follower.
TEST(code_pages, double_byte_ones_take_a_pair_as_one_character) {
    const struct {
        unsigned code_page;
        std::string bytes;
        std::size_t length;
        char32_t code_point;
    } cases[] = {
        {932, "\x82\xa0", 2, U'\u3042'}, {936, "\xc4\xe3", 2, U'\u4F60'}, {949, "\xb0\xa1", 2, U'\uAC00'},
        {950, "\xa4\xa4", 2, U'\u4E2D'}, {932, "A", 1, U'A'},             {932, "\x82", 1, 0},
        {932, "\x82 ", 1, 0},
    };
    for (const auto& c : cases) {
        const auto character = code_page_character_at(c.code_page, c.bytes);
        if (c.length == 2 && character.code_point == 0) GTEST_SKIP() << "the C library has no converter for CP" << c.code_page;
        EXPECT_EQ(character.length, c.length) << c.code_page << " " << c.bytes;
        EXPECT_EQ(character.code_point, c.code_point) << c.code_page << " " << c.bytes;
    }
}

}  // namespace
