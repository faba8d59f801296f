/*
 * Looks up Oracle character sets by name and encodes UTF-8 text into them. encode_text tries the
 * cheap ways first: UTF-16 by hand, then ASCII and the UTF-8 sets copied as they are. What is left
 * goes through iconv, and for three Japanese sets the characters that Oracle writes differently
 * are replaced on the way. The iconv converters are kept open per thread and reset before each
 * use. Text that a set cannot hold raises std::invalid_argument, which can_encode turns into
 * false.
 */
#include "test/dumpgen/charsets.h"

#include <iconv.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>

#include "port/sys/codepage.h"

namespace dumpgen {

namespace {

// find_charset hands out references into this table, so they stay valid for the whole run. The
// iconv names of UTF8, AL32UTF8 and AL16UTF16 are not used by encode_text, which handles those
// sets by id.
const oracle_charset charsets[] = {
    {"US7ASCII", 1, "ASCII", 1},
    {"WE8DEC", 2, "DEC-MCS", 1},
    {"WE8PC850", 10, "CP850", 1},
    {"WE8ISO8859P1", 31, "ISO-8859-1", 1},
    {"EE8ISO8859P2", 32, "ISO-8859-2", 1},
    {"CL8ISO8859P5", 35, "ISO-8859-5", 1},
    {"EL8ISO8859P7", 37, "ISO-8859-7", 1},
    {"WE8ISO8859P9", 39, "ISO-8859-9", 1},
    {"WE8ISO8859P15", 46, "ISO-8859-15", 1},
    {"EE8MSWIN1250", 170, "CP1250", 1},
    {"CL8MSWIN1251", 171, "CP1251", 1},
    {"EL8MSWIN1253", 174, "CP1253", 1},
    {"TR8MSWIN1254", 177, "CP1254", 1},
    {"WE8MSWIN1252", 178, "CP1252", 1},
    {"BLT8MSWIN1257", 179, "CP1257", 1},
    {"CL8KOI8R", 196, "KOI8-R", 1},
    {"AR8MSWIN1256", 560, "CP1256", 1},
    {"JA16EUC", 830, "EUC-JP", 3},
    {"JA16SJIS", 832, "CP932", 2},
    {"JA16EUCTILDE", 837, "EUC-JP", 3},
    {"JA16SJISTILDE", 838, "CP932", 2},
    {"KO16KSC5601", 840, "EUC-KR", 2},
    {"KO16MSWIN949", 846, "CP949", 2},
    {"ZHS16GBK", 852, "GBK", 2},
    {"ZHS32GB18030", 854, "GB18030", 4},
    {"ZHT16BIG5", 865, "BIG5", 2},
    {"ZHT16MSWIN950", 867, "CP950", 2},
    {"UTF8", 871, "UTF-8", 3},
    {"AL32UTF8", 873, "UTF-8", 4},
    {"AL16UTF16", 2000, "UTF-16BE", 4},
};

// Characters Oracle's set writes otherwise than the iconv table named above:
// the Shift-JIS and EUC sets without TILDE hold the JIS wave dash, double
// vertical line, minus, cent, pound and not sign where code page 932 holds
// their fullwidth forms, and the TILDE sets hold the fullwidth forms. An
// empty byte string: the set has no such character.
struct written_as {
    // The first entry that matches wins, so a code point belongs in a table once.
    char32_t code_point;
    const char* bytes;
};

const written_as ja16sjis_forms[] = {
    {0x301C, "\x81\x60"}, {0x2016, "\x81\x61"}, {0x2212, "\x81\x7C"}, {0x00A2, "\x81\x91"},
    {0x00A3, "\x81\x92"}, {0x00AC, "\x81\xCA"}, {0xFF5E, ""},         {0x2225, ""},
    {0xFF0D, ""},         {0xFFE0, ""},         {0xFFE1, ""},         {0xFFE2, ""},
};
const written_as ja16sjistilde_forms[] = {
    {0x301C, ""}, {0x2016, ""}, {0x2212, ""}, {0x00A2, ""}, {0x00A3, ""}, {0x00AC, ""},
};
const written_as ja16euctilde_forms[] = {
    {0xFF5E, "\xA1\xC1"}, {0x2225, "\xA1\xC2"}, {0xFF0D, "\xA1\xDD"}, {0xFFE0, "\xA1\xF1"},
    {0xFFE1, "\xA1\xF2"}, {0xFFE2, "\xA2\xCC"}, {0x301C, ""},         {0x2016, ""},
    {0x2212, ""},         {0x00A2, ""},         {0x00A3, ""},         {0x00AC, ""},
};

// An empty span tells encode_text to give the whole text to iconv.
std::span<const written_as> oracle_forms(const oracle_charset& cs) {
    switch (cs.id) {
    case 832: return ja16sjis_forms;
    case 837: return ja16euctilde_forms;
    case 838: return ja16sjistilde_forms;
    default: return {};
    }
}

// The code point of the UTF-8 character at `at`, and its length.
char32_t code_point_at(std::string_view utf8, size_t at, size_t* length) {
    auto b = static_cast<unsigned char>(utf8[at]);
    // The lead byte alone gives the length: 0xE3 is below 0xF0, so three bytes. The next line
    // shortens it at the end of the text, so nothing past the end is read.
    size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    n = std::min(n, utf8.size() - at);
    char32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    // Each further byte adds six bits: E3 80 9C goes from 0x3 to 0xC0 to 0x301C.
    for (size_t i = 1; i < n; ++i) cp = cp << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    *length = n;
    return cp;
}

bool is_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool has_supplementary(std::string_view utf8) {
    // Lead bytes from 0xF0 up start the four-byte characters, which are those above U+FFFF.
    for (unsigned char c : utf8)
        if (c >= 0xF0) return true;
    return false;
}

template <typename Put>
void for_each_utf16_unit(std::string_view utf8, Put put) {
    for (char16_t unit : port::utf8_to_utf16(utf8)) put(uint16_t(unit));
}

// An open iconv converter, closed with its owner.
class converter {
public:
    explicit converter(const char* to) : cd_(iconv_open(to, "UTF-8")) {
        // iconv_open reports failure as -1, not null. Throwing here also means the destructor does
        // not run, so the bad handle is never closed.
        if (cd_ == (iconv_t)-1) throw std::invalid_argument(std::string("iconv cannot write ") + to);
    }
    ~converter() { iconv_close(cd_); }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// One converter per target set, opened once (big dumps convert many values).
iconv_t converter_to(const char* to) {
    // A converter carries conversion state, so two threads must not share one.
    thread_local std::map<std::string, std::unique_ptr<converter>> open_converters;
    auto it = open_converters.find(to);
    // If opening fails, the exception comes before the insertion, and the map holds no dead entry.
    if (it == open_converters.end()) it = open_converters.emplace(to, std::make_unique<converter>(to)).first;
    iconv(it->second->get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return it->second->get();
}

std::string iconv_encode(const char* to, std::string_view utf8) {
    iconv_t cd = converter_to(to);
    // The room is generous because iconv reports a full buffer with the same -1 as text it cannot
    // convert, and both would throw below.
    std::string out(utf8.size() * 4 + 16, '\0');
    // iconv's signature wants a non-const pointer, though it only reads the input.
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* dst = out.data();
    size_t out_left = out.size();
    size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
    if (r == static_cast<size_t>(-1) || r > 0)  // r > 0: irreversible (approximated) conversions
        throw std::invalid_argument(std::string("text has no form in ") + to);
    // With 3 input bytes the buffer has 28; if 26 are left, 2 were written.
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

const oracle_charset& find_charset(std::string_view name) {
    // The lengths are compared first because strncasecmp looks at name.size() characters only:
    // "UTF" would otherwise match UTF8.
    for (const auto& cs : charsets)
        if (name.size() == std::char_traits<char>::length(cs.name) &&
            strncasecmp(cs.name, name.data(), name.size()) == 0)
            return cs;
    throw std::invalid_argument("unknown character set " + std::string(name) + " (known: " + known_charset_names() +
                                ")");
}

std::string known_charset_names() {
    std::string out;
    for (const auto& cs : charsets) out += (out.empty() ? "" : " ") + std::string(cs.name);
    return out;
}

bool is_utf16(const oracle_charset& cs) { return cs.id == 2000; }
bool is_unicode(const oracle_charset& cs) { return cs.id == 871 || cs.id == 873 || cs.id == 2000; }

std::string encode_text(const oracle_charset& cs, std::string_view utf8) {
    // Must come before the ASCII shortcut, since in UTF-16 even ASCII characters take two bytes.
    if (is_utf16(cs)) return utf8_to_utf16be(utf8);
    if (is_ascii(utf8)) return std::string(utf8);
    if (cs.id == 871 && has_supplementary(utf8)) throw std::invalid_argument("UTF8 holds no character above U+FFFF");
    if (cs.id == 871 || cs.id == 873) return std::string(utf8);
    auto forms = oracle_forms(cs);
    if (forms.empty()) return iconv_encode(cs.iconv_name, utf8);
    // The runs between Oracle's own characters go through iconv whole.
    std::string out;
    // The bytes from run to at are waiting for iconv. For "a", U+301C, "b" in set 832, "a" is
    // converted when the form is met at 1, run moves to 4, and "b" is converted after the loop.
    size_t run = 0, at = 0;
    while (at < utf8.size()) {
        size_t length = 1;
        const char32_t cp = code_point_at(utf8, at, &length);
        auto form = std::find_if(forms.begin(), forms.end(), [cp](const written_as& f) { return f.code_point == cp; });
        if (form != forms.end()) {
            if (!*form->bytes) throw std::invalid_argument(std::string("text has no form in ") + cs.name);
            if (at > run) out += iconv_encode(cs.iconv_name, utf8.substr(run, at - run));
            out += form->bytes;
            run = at + length;
        }
        at += length;
    }
    if (at > run) out += iconv_encode(cs.iconv_name, utf8.substr(run, at - run));
    return out;
}

bool can_encode(const oracle_charset& cs, std::string_view utf8) {
    try {
        // Does the full encoding and drops the result, so asking first costs as much as encoding.
        // Other exceptions pass through.
        encode_text(cs, utf8);
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

std::string utf8_to_utf16be(std::string_view utf8) {
    std::string out;
    // Twice the UTF-8 length is enough: an ASCII byte becomes two bytes, and longer characters
    // grow less or not at all.
    out.reserve(utf8.size() * 2);
    for_each_utf16_unit(utf8, [&](uint16_t u) {
        out.push_back(char(u >> 8));
        out.push_back(char(u & 0xFF));
    });
    return out;
}

std::string utf8_to_utf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for_each_utf16_unit(utf8, [&](uint16_t u) {
        out.push_back(char(u & 0xFF));
        out.push_back(char(u >> 8));
    });
    return out;
}

size_t utf8_length(std::string_view utf8) {
    size_t n = 0;
    // Counts the bytes that are not continuation bytes (10xxxxxx), so "é" with its two bytes
    // counts once.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

size_t utf16_units(std::string_view utf8) {
    size_t n = 0;
    // A character above U+FFFF takes a surrogate pair and counts twice, so this can exceed
    // utf8_length.
    for_each_utf16_unit(utf8, [&](uint16_t) { ++n; });
    return n;
}

}  // namespace dumpgen
