/*
 * Fills printf-style templates with values held in a variant of long long, string and double, and
 * checks a template against the kinds of values it will get. ReadPiece splits the template into
 * literal text and conversions, and ForEachPiece walks those pieces in order. FormatTemplate fills
 * each well-formed conversion with the next value of its kind and copies every other piece as
 * written. CheckTemplate reports the first piece that would not fill, giving its position in
 * characters. Numbers go through snprintf, using a conversion rebuilt from the parsed parts and
 * the C locale. Strings and %c are padded by UTF-8 character count.
 */
#include "common/SafeFormat.h"

#include "common/Cp1251.h"

#include <fmt/format.h>

#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace miradel {

namespace {

// These keep FormatArg to exactly these three types in this order, which is what Fill expects when
// it takes each value out with std::get for the kind it reads.
static_assert(std::is_same_v<std::variant_alternative_t<0, FormatArg>, long long>);
static_assert(std::is_same_v<std::variant_alternative_t<1, FormatArg>, std::string>);
static_assert(std::is_same_v<std::variant_alternative_t<2, FormatArg>, double>);

// Caps width and precision, so no template can ask snprintf for more than 255 characters of
// padding or digits.
constexpr int kMaxWidth = 255;

enum class PieceKind {
    kText,          // plain text up to the next '%'
    kPercent,       // %%
    kConversion,    // well-formed, fills one value
    kForbidden,     // %n, %p
    kUnknown,       // '%' not followed by a conversion letter
    kStar,          // width or precision taken from a value
    kTooWide,       // width or precision over kMaxWidth
    kUnterminated,  // the template ends inside the conversion
};

// `text` spans the whole piece, so ForEachPiece moves on by its size.
struct Piece {
    PieceKind kind = PieceKind::kText;
    std::string_view text;  // the template's own bytes
    bool minus = false;
    bool plus = false;
    bool space = false;
    bool hash = false;
    bool zero = false;
    int width = -1;  // -1 when not written
    int precision = -1;
    char letter = 0;
};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The letter's value kind; false for letters that take no value we pass.
bool LetterKind(char letter, FormatArgKind& kind) {
    // %c counts as an integer: its value is a byte number.
    const std::string_view integers = "diuxXoc";
    const std::string_view reals = "fFeEgG";
    if (integers.find(letter) != std::string_view::npos) {
        kind = FormatArgKind::kInteger;
    } else if (letter == 's') {
        kind = FormatArgKind::kString;
    } else if (reals.find(letter) != std::string_view::npos) {
        kind = FormatArgKind::kReal;
    } else {
        // Leaves `kind` unchanged on failure.
        return false;
    }
    return true;
}

// Digits of any length are read whole, but the value stops growing past the limit.
int ReadNumber(std::string_view tmpl, std::size_t& i) {
    int value = 0;
    while (i < tmpl.size() && IsDigit(tmpl[i])) {
        // The clamp at 256 keeps a long run of digits such as "%99999999999d" from overflowing
        // int, while still marking it over the limit.
        value = std::min(value * 10 + (tmpl[i] - '0'), kMaxWidth + 1);
        ++i;
    }
    return value;
}

Piece ReadPiece(std::string_view tmpl, std::size_t start) {
    Piece piece;
    if (tmpl[start] != '%') {
        const std::size_t end = tmpl.find('%', start);
        // A text piece runs to the next '%' or, when there is none, npos as the length takes the
        // rest of the template.
        piece.text = tmpl.substr(start, end == std::string_view::npos ? end : end - start);
        return piece;
    }
    std::size_t i = start + 1;
    const auto finish = [&](PieceKind kind, std::size_t end) {
        piece.kind = kind;
        piece.text = tmpl.substr(start, end - start);
        return piece;
    };
    if (i < tmpl.size() && tmpl[i] == '%') {
        return finish(PieceKind::kPercent, i + 1);
    }
    // Flags may come in any order and may repeat; '0' is read here, so in "%05d" zero is set and
    // the width is 5.
    for (; i < tmpl.size(); ++i) {
        const char c = tmpl[i];
        if (c == '-') {
            piece.minus = true;
        } else if (c == '+') {
            piece.plus = true;
        } else if (c == ' ') {
            piece.space = true;
        } else if (c == '#') {
            piece.hash = true;
        } else if (c == '0') {
            piece.zero = true;
        } else {
            break;
        }
    }
    bool star = false;
    // A star is noted but parsing goes on, so the piece still spans the whole conversion and the
    // template can be resumed after it.
    if (i < tmpl.size() && tmpl[i] == '*') {
        star = true;
        ++i;
    } else if (i < tmpl.size() && IsDigit(tmpl[i])) {
        piece.width = ReadNumber(tmpl, i);
    }
    if (i < tmpl.size() && tmpl[i] == '.') {
        ++i;
        if (i < tmpl.size() && tmpl[i] == '*') {
            star = true;
            ++i;
        } else {
            piece.precision = ReadNumber(tmpl, i);  // "%.f" means precision 0, as in C
        }
    }
    // Length modifiers are skipped and not kept, because CConversion writes its own; "%hd" still
    // prints the full long long. The two-letter forms are tried before their one-letter prefixes.
    for (const std::string_view length : {"hh", "h", "ll", "l", "z", "j", "t", "L"}) {
        if (tmpl.substr(i).starts_with(length)) {
            i += length.size();
            break;
        }
    }
    // Example: "%5" at the end of the template gives one unterminated piece "%5".
    if (i >= tmpl.size()) {
        return finish(PieceKind::kUnterminated, tmpl.size());
    }
    piece.letter = tmpl[i];
    if (!IsAsciiLetter(piece.letter)) {
        // Not swallowed: the character may well start the next conversion ("%5%d").
        return finish(PieceKind::kUnknown, i);
    }
    FormatArgKind kind{};
    // Tested before LetterKind only to give these letters their own message; they never reach
    // snprintf.
    if (piece.letter == 'n' || piece.letter == 'p') {
        return finish(PieceKind::kForbidden, i + 1);
    }
    if (!LetterKind(piece.letter, kind)) {
        return finish(PieceKind::kUnknown, i + 1);
    }
    // The star case wins over width checks: "%*d" is reported as kStar, not filled.
    if (star) {
        return finish(PieceKind::kStar, i + 1);
    }
    // "%300d" reads as width 256 after the clamp, and is refused.
    if (piece.width > kMaxWidth || piece.precision > kMaxWidth) {
        return finish(PieceKind::kTooWide, i + 1);
    }
    return finish(PieceKind::kConversion, i + 1);
}

// Visits every piece of the template in order; the visitor returns false to stop.
template <typename Visitor>
void ForEachPiece(std::string_view tmpl, Visitor visit) {
    // Every piece holds at least one byte ("%!" yields the one-byte unknown piece "%"), so the
    // loop always advances and ends.
    for (std::size_t pos = 0; pos < tmpl.size();) {
        const Piece piece = ReadPiece(tmpl, pos);
        if (!visit(piece, pos)) {
            return;
        }
        pos += piece.text.size();
    }
}

// snprintf honours LC_NUMERIC, and a GUI toolkit may have switched it to a locale with a
// decimal comma. Receipts and reports always use a point, so numbers print in the C locale.
class CLocaleScope {
  public:
    CLocaleScope() {
        // Created once per process. If newlocale fails, nothing is switched and snprintf runs
        // under the current locale; uselocale affects the calling thread only.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        if (cLocale != locale_t{}) {
            previous_ = uselocale(cLocale);
        }
    }
    ~CLocaleScope() {
        // Restores the thread's locale only when the constructor switched it.
        if (previous_ != locale_t{}) {
            uselocale(previous_);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    locale_t previous_{};
};

// Rebuilds the conversion from what was parsed, keeping only the flags C defines for the
// letter, so snprintf never sees anything from the template it could misread.
std::string CConversion(const Piece& piece, bool allowSign, bool allowHash, std::string_view tail) {
    std::string conversion = "%";
    if (piece.minus) {
        conversion += '-';
    }
    // '+' and ' ' are kept only where the caller allows them (signed integers and reals), and '#'
    // only for %x, %X, %o and reals. '-' and '0' are always kept.
    if (allowSign && piece.plus) {
        conversion += '+';
    }
    if (allowSign && piece.space) {
        conversion += ' ';
    }
    if (allowHash && piece.hash) {
        conversion += '#';
    }
    if (piece.zero) {
        conversion += '0';
    }
    if (piece.width >= 0) {
        conversion += std::to_string(piece.width);
    }
    if (piece.precision >= 0) {
        conversion += '.';
        conversion += std::to_string(piece.precision);
    }
    // `tail` is the conversion letter, or "lld" for %d and %i.
    conversion += tail;
    return conversion;
}

template <typename T>
std::string PrintC(const std::string& conversion, T value) {
    CLocaleScope cLocale;
    // The first call only measures the output. A result of 0 or less gives an empty string, which
    // covers an encoding error and a truly empty result such as "%.0d" with 0.
    const int length = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (length <= 0) {
        return {};
    }
    // One extra byte for the terminator snprintf writes; resize then drops it.
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), conversion.c_str(), value);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Blank padding to the width, counted in characters.
std::string Pad(std::string body, const Piece& piece) {
    // Counting characters rather than bytes: "абв" is 6 bytes, so with width 5 it gets two blanks,
    // where snprintf's %5s would add none. The '0' flag is not used here; padding is always
    // blanks.
    const std::size_t chars = Utf8Length(body);
    if (piece.width < 0 || chars >= static_cast<std::size_t>(piece.width)) {
        return body;
    }
    const std::string blanks(static_cast<std::size_t>(piece.width) - chars, ' ');
    return piece.minus ? body + blanks : blanks + body;
}

std::string FillInteger(const Piece& piece, long long value) {
    switch (piece.letter) {
        case 'd':
        case 'i':
            // The value is long long, so "lld" replaces whatever length the template gave.
            return PrintC(CConversion(piece, true, false, "lld"), value);
        case 'c':
            // The byte as the office's code page shows it, so the text stays valid UTF-8.
            return Pad(Cp1251ToUtf8(std::string(1, static_cast<char>(value & 0xFF))), piece);
        default: {
            // What a C program passing an int to %u or %x prints.
            const auto word = static_cast<unsigned int>(static_cast<uint32_t>(value));
            const bool hash = piece.letter != 'u';
            return PrintC(CConversion(piece, false, hash, std::string_view(&piece.letter, 1)),
                          word);
        }
    }
}

std::string FillString(const Piece& piece, std::string_view value) {
    if (piece.precision >= 0) {
        // The precision cuts the string at that many characters, not bytes.
        value = Utf8Prefix(value, static_cast<std::size_t>(piece.precision));
    }
    return Pad(std::string(value), piece);
}

std::string FillReal(const Piece& piece, double value) {
    // A double matches these letters with no length modifier.
    return PrintC(CConversion(piece, true, true, std::string_view(&piece.letter, 1)), value);
}

std::string Fill(const Piece& piece, const FormatArg& arg) {
    switch (KindOf(arg)) {
        case FormatArgKind::kInteger:
            return FillInteger(piece, std::get<long long>(arg));
        case FormatArgKind::kString:
            return FillString(piece, std::get<std::string>(arg));
        case FormatArgKind::kReal:
            return FillReal(piece, std::get<double>(arg));
    }
    return {};
}

const char* KindName(FormatArgKind kind) {
    switch (kind) {
        case FormatArgKind::kInteger:
            return "целое число";
        case FormatArgKind::kString:
            return "строка";
        case FormatArgKind::kReal:
            return "вещественное число";
    }
    return "значение";
}

}  // namespace

std::string FormatTemplate(std::string_view tmpl, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(tmpl.size());
    std::size_t next = 0;
    // Only conversions take values, in order. Forbidden, unknown, star, too-wide and unterminated
    // pieces are copied as text, so they never reach snprintf. A value of the wrong kind is still
    // used up, and its conversion is copied as written. "%s-%d" with {5} gives "%s-%d": the 5 goes
    // to %s, fails the kind check, and %d then finds no value left.
    ForEachPiece(tmpl, [&](const Piece& piece, std::size_t) {
        if (piece.kind == PieceKind::kPercent) {
            out += '%';
        } else if (piece.kind != PieceKind::kConversion || next >= args.size()) {
            out += piece.text;
        } else {
            const FormatArg& arg = args[next++];
            FormatArgKind wanted{};
            LetterKind(piece.letter, wanted);
            out += KindOf(arg) == wanted ? Fill(piece, arg) : std::string(piece.text);
        }
        return true;
    });
    return out;
}

TemplateCheck CheckTemplate(std::string_view tmpl, std::span<const FormatArgKind> expected) {
    std::size_t conversions = 0;
    // This first pass counts conversions only so that a "too few values" message can give the
    // total.
    ForEachPiece(tmpl, [&](const Piece& piece, std::size_t) {
        conversions += piece.kind == PieceKind::kConversion ? 1 : 0;
        return true;
    });

    TemplateCheck check;
    std::size_t index = 0;
    ForEachPiece(tmpl, [&](const Piece& piece, std::size_t pos) {
        // Counted in characters, as the administrator's editor shows them.
        const auto at = [&] { return Utf8Length(tmpl.substr(0, pos)) + 1; };
        switch (piece.kind) {
            case PieceKind::kText:
            case PieceKind::kPercent:
                return true;
            case PieceKind::kConversion: {
                ++index;
                FormatArgKind wanted{};
                LetterKind(piece.letter, wanted);
                // Having more values than conversions is not an error; having fewer is.
                if (index > expected.size()) {
                    check.message = fmt::format("подстановок {}, а значений только {}", conversions,
                                                expected.size());
                } else if (expected[index - 1] != wanted) {
                    check.message = fmt::format("подстановка {} - \"{}\", а значение для нее - {}",
                                                index, piece.text, KindName(expected[index - 1]));
                } else {
                    return true;
                }
                break;
            }
            case PieceKind::kForbidden:
                check.message = fmt::format("%{} не допускается (\"{}\" в позиции {})",
                                            piece.letter, piece.text, at());
                break;
            case PieceKind::kUnknown:
                check.message = fmt::format(
                    "\"{}\" в позиции {} - не подстановка; знак процента пишется как %%",
                    piece.text, at());
                break;
            case PieceKind::kStar:
                check.message = fmt::format(
                    "\"{}\" в позиции {} берет ширину или точность из значения; укажите ее "
                    "цифрами",
                    piece.text, at());
                break;
            case PieceKind::kTooWide:
                check.message = fmt::format("\"{}\" в позиции {}: ширина или точность больше {}",
                                            piece.text, at(), kMaxWidth);
                break;
            case PieceKind::kUnterminated:
                check.message = fmt::format(
                    "шаблон обрывается внутри подстановки: \"{}\" в позиции {}", piece.text, at());
                break;
        }
        // Every case that breaks out of the switch is a problem: the check fails and the walk
        // stops at this first one.
        check.ok = false;
        return false;
    });
    return check;
}

}  // namespace miradel
