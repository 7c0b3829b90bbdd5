/*
 * Turns store values into Base64 cipher texts and back. Numbers and booleans first become short
 * decimal texts that take the same path as strings; reading back decrypts to text and then parses
 * it. Each operation derives its key bytes again from the secret and the device identifier, so a
 * text can be read back only while both still give the key it was written with. One process-wide
 * lock covers the work, and it has to be recursive because the operations call one another while
 * they hold it.
 */
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Platform/StringCipher/StringCipher.h"

#include <json/value.h>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
const char kEncryptorTag[] = "KESTRO KestroEncryptor";

// Made on first use and never freed, so a call that comes late in process exit still finds a live
// lock.
std::recursive_mutex& EncryptorLock()
{
    static std::recursive_mutex* s_Lock = new std::recursive_mutex;
    return *s_Lock;
}

// Lookups need deterministic cipher texts: the vector stays zero.
const uint8_t kZeroVector[StringCipher::kBlockSize] = {};

std::array<uint8_t, StringCipher::kKeySize> KeyBytes()
{
    // key() takes the lock again here, on the thread that already holds it.
    const std::string text = KestroEncryptor::key();
    std::array<uint8_t, StringCipher::kKeySize> bytes = {};
    // The smaller size bounds the copy: a 20-byte text leaves the last 12 bytes zero, a 50-byte
    // text gives its first 32.
    memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
    return bytes;
}

// Compares against the ASCII range, so neither the locale nor a negative char changes the answer.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number style: optional blanks and sign, digits with the locale's grouping
// separator between them, the locale's decimal point, an optional exponent; nothing after.
std::optional<Json::Value> ParseDecimal(const std::string& text)
{
    // Asked anew on each call, so a locale changed in between is followed. A missing or empty
    // decimal point falls back to ".".
    const lconv* locale = localeconv();
    const std::string point = locale != nullptr && locale->decimal_point != nullptr && locale->decimal_point[0] != '\0'
                                  ? locale->decimal_point
                                  : ".";
    // An empty separator, as in the "C" locale, switches the grouping branch below off.
    const std::string grouping = locale != nullptr && locale->thousands_sep != nullptr ? locale->thousands_sep : "";
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // The number rewritten in the form std::from_chars takes: no blanks, no grouping, "." as the
    // point and no leading plus, which from_chars refuses. With "," as separator and "." as point,
    // " +1,234.50" becomes "1234.50".
    std::string canonical;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        if (text[i] == '-')
            canonical.push_back('-');
        ++i;
    }
    bool digits = false;
    bool real = false;
    while (i < text.size())
    {
        // A separator is skipped only between two digits, but group lengths are not checked:
        // "1,2,345" reads as 12345, while the last comma of "1,234," stops the loop and fails the
        // end check.
        if (IsDigit(text[i]))
        {
            canonical.push_back(text[i++]);
            digits = true;
        }
        else if (!grouping.empty() && digits && text.compare(i, grouping.size(), grouping) == 0 &&
                 i + grouping.size() < text.size() && IsDigit(text[i + grouping.size()]))
            i += grouping.size();
        else
            break;
    }
    // At the end of the text the compared rest is empty and can't equal the point, which is never
    // empty here.
    if (text.compare(i, point.size(), point) == 0)
    {
        i += point.size();
        canonical.push_back('.');
        real = true;
        while (i < text.size() && IsDigit(text[i]))
        {
            canonical.push_back(text[i++]);
            digits = true;
        }
    }
    // Turns away "", "-" and a lone point, while "5." and ".5" pass.
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        // Scans ahead with its own index, so an "e" without digits is not consumed: "1e+" leaves i
        // on the "e" and fails the end check.
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            exponent.push_back(text[j++]);
        if (j < text.size() && IsDigit(text[j]))
        {
            while (j < text.size() && IsDigit(text[j]))
                exponent.push_back(text[j++]);
            canonical += exponent;
            real = true;
            i = j;
        }
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i != text.size())
        return std::nullopt;
    const char* begin = canonical.data();
    const char* end = begin + canonical.size();
    // An integer beyond the int64 range fails here and goes on to the double below, so
    // 9223372036854775808 comes back as a real.
    if (!real)
    {
        int64_t integer = 0;
        if (std::from_chars(begin, end, integer).ec == std::errc())
            return Json::Value(Json::Int64(integer));
    }
    double value = 0.0;
    const std::from_chars_result parsed = std::from_chars(begin, end, value);
    // Refuses values outside the range of a double, such as "1e999".
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return Json::Value(value);
}
} // namespace

std::string KestroEncryptor::key()
{
    std::lock_guard<std::recursive_mutex> lock(EncryptorLock());
    const std::optional<std::string> secret = Kestro::secret();
    // Only logged: without a secret the key text is the device identifier alone.
    if (KestroUtils::isEmpty(secret))
        KestroUtils::LogErrorWithMessage(kEncryptorTag,
                                         "KESTRO sercet not provided. This is serious and can lead to multiple errors!");
    return secret.value_or(std::string()) + KestroUtils::deviceId();
}

std::optional<std::string> KestroEncryptor::encryptString(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(EncryptorLock());
    const std::array<uint8_t, StringCipher::kKeySize> keyBytes = KeyBytes();
    return StringCipher::EncryptToBase64(text, keyBytes.data(), kZeroVector);
}

std::optional<std::string> KestroEncryptor::decryptToString(const std::optional<std::string>& cipherText)
{
    std::lock_guard<std::recursive_mutex> lock(EncryptorLock());
    // Answered before the key is built, so a missing value does not log a missing secret.
    if (!cipherText)
        return std::nullopt;
    const std::array<uint8_t, StringCipher::kKeySize> keyBytes = KeyBytes();
    return StringCipher::DecryptFromBase64(*cipherText, keyBytes.data(), kZeroVector);
}

// The first matching branch picks the text. JsonCpp also counts a real with a whole value as an
// integer, so 3.0 is written as "3" and comes back as an integer. The unsigned branch serves only
// values above the int64 maximum. Null, strings, arrays and objects answer nil.
std::optional<std::string> KestroEncryptor::encryptNumber(const Json::Value& number)
{
    std::lock_guard<std::recursive_mutex> lock(EncryptorLock());
    std::string text;
    if (number.isBool())
        text = number.asBool() ? "1" : "0";
    else if (number.isUInt64() && !number.isInt64())
        text = std::to_string(number.asUInt64());
    else if (number.isInt64())
        text = std::to_string(number.asInt64());
    else if (number.isDouble())
    {
        // The shortest form of a double needs at most 24 characters, so the buffer can't run out.
        // to_chars writes no terminator, hence the length taken from written.ptr.
        char buffer[64];
        const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), number.asDouble());
        text.assign(buffer, written.ptr);
    }
    else
        return std::nullopt;
    return encryptString(text);
}

std::optional<Json::Value> KestroEncryptor::decryptToNumber(const std::optional<std::string>& cipherText)
{
    std::lock_guard<std::recursive_mutex> lock(EncryptorLock());
    const std::optional<std::string> text = decryptToString(cipherText);
    if (!text)
        return std::nullopt;
    return ParseDecimal(*text);
}

// Gives the same text as encryptNumber with a boolean, so either form can be read by
// decryptToNumber and decryptToBoolean.
std::optional<std::string> KestroEncryptor::encryptBoolean(bool flag)
{
    return encryptString(flag ? "1" : "0");
}

bool KestroEncryptor::decryptToBoolean(const std::optional<std::string>& cipherText)
{
    std::lock_guard<std::recursive_mutex> lock(EncryptorLock());
    const std::optional<std::string> text = decryptToString(cipherText);
    if (!text)
        return false;
    // the leading integer (blanks, a sign, digits); any non-zero digit makes it non-zero
    size_t i = 0;
    while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == '\t' || (*text)[i] == '\n'))
        ++i;
    if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+'))
        ++i;
    // Looks at the digits without converting them, so a long number can't overflow. "007" and "-3"
    // give true; "0.5" gives false because the scan stops at the point.
    for (; i < text->size() && IsDigit((*text)[i]); ++i)
        if ((*text)[i] != '0')
            return true;
    return false;
}
