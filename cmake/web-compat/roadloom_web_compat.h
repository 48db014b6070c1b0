// Included ahead of every file of the web build. Emscripten 3.1.6's C++ library (libc++ 13)
// converts integers with std::from_chars/to_chars but not floating point numbers. These
// overloads do it with strtof/strtod and snprintf (the page's locale is always "C"), under
// the standard's rules: from_chars takes no leading space or '+' and leaves the value alone
// on a failure; to_chars writes the shortest text that reads back as the same number.
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {
namespace roadloom_detail {
template <class T, class Parse>
from_chars_result FloatFromChars(const char* first, const char* last, T& value, Parse parse) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == '+' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v' ||
        (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')))
        return {first, errc::invalid_argument};
    const string text(first, last);  // strto* needs the end of the text marked
    char* end = nullptr;
    errno = 0;
    const T parsed = parse(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && std::isinf(parsed)) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}

// The fewest digits in printf's format (%g or %f, or %e) that read back as the value.
template <class T>
to_chars_result FloatToChars(char* first, char* last, T value, char conversion) {
    char buf[512];
    int n = 0;
    const int most = sizeof(T) == sizeof(float) ? 9 : 17;
    for (int digits = conversion == 'f' ? 0 : 1; digits <= (conversion == 'f' ? 400 : most); ++digits) {
        const char format[] = {'%', '.', '*', conversion, 0};
        n = std::snprintf(buf, sizeof buf, format, digits, static_cast<double>(value));
        if (n < 0 || n >= int(sizeof buf)) return {last, errc::value_too_large};
        T back{};
        if (sizeof(T) == sizeof(float) ? (back = T(std::strtof(buf, nullptr))) == value
                                       : (back = T(std::strtod(buf, nullptr))) == value)
            break;
    }
    if (n > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, errc{}};
}
}  // namespace roadloom_detail

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return roadloom_detail::FloatFromChars(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return roadloom_detail::FloatFromChars(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return roadloom_detail::FloatToChars(first, last, value, 'g');
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return roadloom_detail::FloatToChars(first, last, value, 'g');
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return roadloom_detail::FloatToChars(first, last, value,
                                         format == chars_format::fixed ? 'f' : format == chars_format::scientific ? 'e' : 'g');
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return roadloom_detail::FloatToChars(first, last, value,
                                         format == chars_format::fixed ? 'f' : format == chars_format::scientific ? 'e' : 'g');
}
}  // namespace std
#endif
