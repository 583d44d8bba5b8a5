/*
 * Builds OAuth 1.0a HMAC-SHA1 signatures. authorizationHeader gathers the protocol fields, and
 * signatureBaseString pools them with the address's query and the form body. It percent-encodes
 * and sorts the pooled pairs, then joins them with the upper-case method and the address from
 * baseStringURI. hmacSha1Signature keys HMAC with both secrets and base64-encodes the digest.
 * Pairs travel decoded and are encoded only when they are sorted or emitted. Nothing here keeps
 * state between calls, so they may come in any order; makeNonce alone draws on a random source.
 */
#include "platform/social/oauth.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/random.h"

namespace social::oauth {
namespace {

// The unreserved set of the OAuth encoding; percentEncode checks for bytes below 0x80 first, so
// the locale's isalnum never decides for a high byte.
bool isUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// -1 marks a non-hex character, so percentDecode can leave a malformed escape as it stands.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Works on a copy, and the cast to unsigned char keeps bytes above 0x7F out of tolower's undefined
// range.
std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string percentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // At worst every byte becomes three characters, so one reservation covers any input.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // The 0x80 test escapes every byte of a multi-byte character whatever the locale says: "é" as
    // UTF-8 becomes %C3%A9, and a space becomes %20.
    if (c < 0x80 && isUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      // High nibble, then low nibble, in upper case: the byte 0x2F gives %2F.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escape needs two more characters, so a trailing "%" or "%4" falls through and is copied
    // as it stands.
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += char(hi * 16 + lo);
        // Together with the loop's ++i, this steps past all three characters of the escape.
        i += 2;
        continue;
      }
    }
    // "+" becomes a space only when plusIsSpace is set; otherwise it is copied.
    out += (plusIsSpace && c == '+') ? ' ' : c;
  }
  return out;
}

Params parseForm(std::string_view text) {
  Params params;
  // Pieces are split on "&", and empty pieces such as the middle one in "a=1&&b=2" are skipped.
  // Only the first "=" splits a piece, so "a=b=c" gives the name a and the value "b=c", and a
  // piece without "=" gets an empty value.
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    // The last piece has no "&"; the empty view left behind ends the loop.
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string_view name = pair.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    params.emplace_back(percentDecode(name, true), percentDecode(value, true));
  }
  return params;
}

// Spaces come out as %20, and parseForm reads %20 and "+" alike, so the pairs survive a round
// trip.
std::string formEncode(const Params& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out += '&';
    out += percentEncode(name) + "=" + percentEncode(value);
  }
  return out;
}

std::string baseStringURI(const std::string& url) {
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return "";
  std::string scheme = lower(url.substr(0, schemeEnd));
  // Any other scheme yields "", which signatureBaseString then encodes as an empty address part.
  if (scheme != "http" && scheme != "https") return "";
  size_t authorityStart = schemeEnd + 3;
  // The authority ends at the first "/", "?" or "#"; with none of them, the rest of the address is
  // the authority.
  size_t pathStart = url.find_first_of("/?#", authorityStart);
  std::string authority = url.substr(authorityStart, pathStart == std::string::npos ? std::string::npos
                                                                                    : pathStart - authorityStart);
  // No user information in a signed address.
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  authority = lower(authority);
  size_t colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    std::string port = authority.substr(colon + 1);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443") || port.empty())
      authority.resize(colon);
  }
  std::string path;
  // A "?" or "#" right after the authority means there is no path, and an empty path becomes "/".
  if (pathStart != std::string::npos && url[pathStart] == '/') {
    size_t pathEnd = url.find_first_of("?#", pathStart);
    // Unlike scheme and host, the path keeps its case and its escapes as given.
    path = url.substr(pathStart, pathEnd == std::string::npos ? std::string::npos : pathEnd - pathStart);
  }
  if (path.empty()) path = "/";
  return scheme + "://" + authority + path;
}

std::string signatureBaseString(const std::string& method, const std::string& url, const Params& params) {
  Params all;
  // Query parameters are taken from url itself, decoded, and pooled with params before any
  // encoding, so a name given in both places appears twice.
  size_t query = url.find('?');
  if (query != std::string::npos) {
    size_t fragment = url.find('#', query);
    all = parseForm(std::string_view(url).substr(query + 1, fragment == std::string::npos ? std::string::npos
                                                                                            : fragment - query - 1));
  }
  all.insert(all.end(), params.begin(), params.end());
  std::vector<std::pair<std::string, std::string>> encoded;
  encoded.reserve(all.size());
  for (const auto& [name, value] : all) {
    // realm and oauth_signature never enter the base string, from whichever source they came.
    if (name == "realm" || name == "oauth_signature") continue;
    encoded.emplace_back(percentEncode(name), percentEncode(value));
  }
  // Sorting pairs orders by encoded name, then by encoded value, in byte order; duplicate pairs
  // are kept.
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded) {
    if (!normalized.empty()) normalized += '&';
    normalized += name + "=" + value;
  }
  std::string upper = method;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper + "&" + percentEncode(baseStringURI(url)) + "&" + percentEncode(normalized);
}

std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret) {
  // Both secrets are encoded and joined with "&" even when the token secret is empty, so before a
  // token is held the key ends in "&".
  std::string key = percentEncode(consumerSecret) + "&" + percentEncode(tokenSecret);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(baseString.data()),
       baseString.size(), digest, &length);
  // Room for the base64 of EVP_MAX_MD_SIZE bytes plus EVP_EncodeBlock's closing NUL; SHA-1's 20
  // bytes give 28 characters.
  unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  int n = EVP_EncodeBlock(encoded, digest, int(length));
  // n excludes the NUL.
  return std::string(reinterpret_cast<char*>(encoded), size_t(n));
}

std::string authorizationHeader(const std::string& method, const std::string& url, const Params& bodyParams,
                                const Credentials& credentials, const Params& extra, const std::string& nonce,
                                const std::string& timestamp) {
  // oauth_token is added only when a token is held; oauth_version and the step's extra fields such
  // as oauth_callback then join these fixed fields.
  Params protocol = {
      {"oauth_consumer_key", credentials.consumerKey},
      {"oauth_nonce", nonce},
      {"oauth_signature_method", "HMAC-SHA1"},
      {"oauth_timestamp", timestamp},
  };
  if (!credentials.token.empty()) protocol.emplace_back("oauth_token", credentials.token);
  protocol.emplace_back("oauth_version", "1.0");
  protocol.insert(protocol.end(), extra.begin(), extra.end());
  // The signed set is the protocol fields plus the body, and signatureBaseString adds the query
  // from url. The body parameters stay out of the header itself.
  Params signed_ = protocol;
  signed_.insert(signed_.end(), bodyParams.begin(), bodyParams.end());
  std::string signature =
      hmacSha1Signature(signatureBaseString(method, url, signed_), credentials.consumerSecret, credentials.tokenSecret);
  protocol.emplace_back("oauth_signature", signature);
  // The header lists the fields sorted by name, the signature among them. Each name and value is
  // encoded, so the base64 characters "+", "/" and "=" appear as %2B, %2F and %3D.
  std::sort(protocol.begin(), protocol.end());
  std::string header = "OAuth ";
  for (size_t i = 0; i < protocol.size(); ++i) {
    if (i) header += ", ";
    header += percentEncode(protocol[i].first) + "=\"" + percentEncode(protocol[i].second) + "\"";
  }
  return header;
}

std::string makeNonce() {
  // 16 bytes give 32 lower-case hex digits.
  uint8_t bytes[16];
  if (!foundation::Random::secureBytes(bytes, sizeof bytes)) {
    // Only uniqueness matters for a nonce; the uniform source still gives that.
    for (auto& b : bytes) b = uint8_t(foundation::Random::uniform().next());
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace social::oauth
