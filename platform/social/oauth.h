#pragma once
// OAuth 1.0a request signing (HMAC-SHA1): percent-encoding, the signature base string and the
// Authorization header.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace social::oauth {

// Decoded name and value pairs, in order.
using Params = std::vector<std::pair<std::string, std::string>>;

// Every byte but the unreserved ALPHA, DIGIT, "-", ".", "_" and "~" as "%XX" (upper-case hex),
// the UTF-8 bytes of other characters one by one.
std::string percentEncode(std::string_view text);
// "%XX" back to bytes (a malformed escape stays as it stands); with `plusIsSpace`, "+" is a space
// (form bodies).
std::string percentDecode(std::string_view text, bool plusIsSpace = false);
// "a=1&b=x%20y" (a query or a form body) to decoded pairs; "+" reads as a space.
Params parseForm(std::string_view text);
// Pairs to "a=1&b=x%20y", each name and value percent-encoded.
std::string formEncode(const Params& params);

// The base string URI: scheme and host in lower case, the default port dropped, the path as it
// stands ("/" when empty), no query or fragment. Empty for an address that is not http or https.
std::string baseStringURI(const std::string& url);
// METHOD&encoded base URI&encoded normalized parameters. `params` are the decoded request
// parameters besides the query of `url` (form body, oauth_* but never realm or oauth_signature);
// the query parameters are taken from `url`.
std::string signatureBaseString(const std::string& method, const std::string& url, const Params& params);
// base64(HMAC-SHA1(encode(consumerSecret) & encode(tokenSecret), baseString)).
std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret);

struct Credentials {
  std::string consumerKey, consumerSecret;
  std::string token, tokenSecret;  // empty before a token is held
};

// The value of the Authorization header of a signed request: "OAuth " and the oauth_* parameters
// (with oauth_signature) as name="encoded value", separated by ", ". `extra` carries protocol
// parameters of one step (oauth_callback, oauth_verifier); `bodyParams` the decoded form body.
std::string authorizationHeader(const std::string& method, const std::string& url, const Params& bodyParams,
                                const Credentials& credentials, const Params& extra, const std::string& nonce,
                                const std::string& timestamp);

// A fresh nonce: 32 hex digits from the secure random source.
std::string makeNonce();

}  // namespace social::oauth
