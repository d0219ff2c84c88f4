// Writes the Unicode tables the Windows build uses for case mapping and white space, taken from the
// ICU that the Linux build links, so both builds map text the same way. Run on the build machine by
// scripts/setup.d/30-windows-deps.sh; the output is a C++ fragment included by
// core/src/platform/windows/unicode.cpp.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Goes through a fixed 64-byte buffer; a conversion that fails, or needs more room than that,
// gives an empty string.
std::string utf8_of(const UChar* s, int32_t n) {
    std::string out;
    char buf[64];
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(buf, sizeof buf, &len, s, n, &status);
    if (U_FAILURE(status)) return out;
    out.assign(buf, static_cast<std::size_t>(len));
    return out;
}

// Writes every byte as a hex escape, so the output is plain ASCII and each escape ends at the next
// backslash or the closing quote. The loop variable is unsigned because a sign-extended byte would
// print as more than two digits.
std::string escaped(const std::string& bytes) {
    std::string out;
    char hex[8];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        out += hex;
    }
    return out;
}

// Prints only code points that the mapping changes, in ascending order; one that ICU fails to map
// is left out too. Each is mapped alone, so results that depend on neighbouring letters do not
// appear. A mapping may grow: upper-casing U+00DF gives "SS", printed as {0x00DF, "\x53\x53"}.
template <class Map>
void write_mapping(const char* name, Map map) {
    std::printf("constexpr CaseMapping %s[] = {\n", name);
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters and have no UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        UChar in[2];
        int32_t in_len = 0;
        U16_APPEND_UNSAFE(in, in_len, c);
        UChar out[32];
        UErrorCode status = U_ZERO_ERROR;
        int32_t out_len = map(out, 32, in, in_len, "", &status);
        if (U_FAILURE(status)) continue;
        if (out_len == in_len && u_memcmp(in, out, in_len) == 0) continue;
        std::printf("    {0x%04X, \"%s\"},\n", c, escaped(utf8_of(out, out_len)).c_str());
    }
    std::printf("};\n\n");
}

// Prints inclusive ranges, ascending and never touching, since each run is extended as far as it
// goes. For white space, U+0009 to U+000D become one entry, {0x0009, 0x000D}.
template <class Test>
void write_ranges(const char* name, Test test) {
    std::printf("constexpr CodeRange %s[] = {\n", name);
    UChar32 c = 0;
    while (c <= 0x10FFFF) {
        if (!test(c)) {
            ++c;
            continue;
        }
        UChar32 first = c;
        while (c + 1 <= 0x10FFFF && test(c + 1))
            ++c;
        std::printf("    {0x%04X, 0x%04X},\n", first, c);
        // The code point after the run is past the end or has failed the test, so the scan resumes
        // there.
        ++c;
    }
    std::printf("};\n\n");
}

}  // namespace

int main() {
    std::printf("// Generated from ICU %s (Unicode %s) by cmake/windows/make_unicode_tables.cpp.\n\n",
                U_ICU_VERSION, U_UNICODE_VERSION);
    write_mapping("k_upper", [](UChar* d, int32_t dn, const UChar* s, int32_t sn, const char* loc,
                                UErrorCode* st) { return u_strToUpper(d, dn, s, sn, loc, st); });
    write_mapping("k_lower", [](UChar* d, int32_t dn, const UChar* s, int32_t sn, const char* loc,
                                UErrorCode* st) { return u_strToLower(d, dn, s, sn, loc, st); });
    write_ranges("k_white_space", [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
    write_ranges("k_cased", [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_CASED) != 0; });
    write_ranges("k_case_ignorable",
                 [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE) != 0; });
    return 0;
}
