/*
 * Checks the OAuth 1.0 signing helpers against fixed expectations: percent encoding and decoding,
 * the normalised base string URI, the signature base string and HMAC-SHA1 signature of RFC 5849's
 * examples, a full Authorization header built from a fixed nonce and timestamp, and the form codec
 * and nonce maker. The helpers chain in one direction: parameters from the URL query and the form
 * body are merged, sorted and encoded into a base string, which is signed and then placed with the
 * protocol parameters into the header. Every input is fixed, so each expected string is exact.
 */
#include <gtest/gtest.h>

#include "platform/social/oauth.h"

using namespace social::oauth;

// Each pair must round-trip: encoding the input gives the output, and decoding the output restores
// the input. Only letters, digits and -._~ stay as they are, and a space becomes %20, not '+'.
TEST(OAuth, PercentEncodingTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"abcXYZ019", "abcXYZ019"},
      {"-._~", "-._~"},
      {" ", "%20"},
      {"+", "%2B"},
      {"*", "%2A"},
      {"!'()", "%21%27%28%29"},
      {"a=b&c", "a%3Db%26c"},
      {"/?#[]@:", "%2F%3F%23%5B%5D%40%3A"},
      {"%", "%25"},
      {"\xE2\x98\x83", "%E2%98%83"},                 // one character, three bytes
      {"\xED\x95\x9C\xEA\xB8\x80", "%ED%95%9C%EA%B8%80"},  // Korean
      {"Ladies + Gentlemen", "Ladies%20%2B%20Gentlemen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEncode(c.in), c.out) << c.in;
    EXPECT_EQ(percentDecode(c.out), c.in) << c.out;
  }
  // Decoding leaves '+' alone by default, and an escape cut short at the end, as '%2' here, is
  // copied as it stands; the second argument turns '+' into a space, as form bodies need.
  EXPECT_EQ(percentDecode("a+b%2"), "a+b%2");  // a broken escape stays
  EXPECT_EQ(percentDecode("a+b", true), "a b");
}

// The base string URI lowercases scheme and host, keeps the path's case and escapes, and drops the
// query, the fragment and a default port (80 for http, 443 for https). It keeps any other port,
// adds '/' for an empty path, and gives an empty string for a scheme that is neither http nor
// https.
TEST(OAuth, BaseStringURI) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"HTTP://EXAMPLE.COM:80/r%20v/X?id=123", "http://example.com/r%20v/X"},
      {"https://www.example.net:8080/?q=1", "https://www.example.net:8080/"},
      {"https://example.com:443/a#frag", "https://example.com/a"},
      {"http://127.0.0.1:3456", "http://127.0.0.1:3456/"},
      {"ftp://example.com/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(baseStringURI(c.in), c.out) << c.in;
}

// The signature base string example of RFC 5849 (section 3.4.1.1): query and form-body
// parameters with repeated names and encoded values; realm is left out.
TEST(OAuth, SignatureBaseStringOfTheRfcExample) {
  // parseForm turns '+' into a space, so a3 becomes '2 q': encoded once that is 2%20q, and inside
  // the encoded base string it is 2%2520q. The name c2 has no '=', so it gets an empty value.
  Params params = parseForm("c2&a3=2+q");
  const Params protocol = {{"realm", "Example"},
                           {"oauth_consumer_key", "9djdj82h48djs9d2"},
                           {"oauth_token", "kkg2d1bg8f75shh5"},
                           {"oauth_signature_method", "HMAC-SHA1"},
                           {"oauth_timestamp", "137131201"},
                           {"oauth_nonce", "7d8f3e4a"},
                           {"oauth_signature", "bYT5CMsGcbgUdFHObYMEfcx6bsw="}};
  params.insert(params.end(), protocol.begin(), protocol.end());
  // The URL's query parameters join the given ones, and the pairs are sorted by name, then value,
  // so a3=2 q comes before a3=a. Neither realm nor oauth_signature appears in the result.
  EXPECT_EQ(signatureBaseString("POST", "http://example.com/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b", params),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q"
            "%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_"
            "key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_m"
            "ethod%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkk"
            "9d7dh3k39sjv7");
}

// The temporary-credentials request of RFC 5849 (section 1.2); the signature is the corrected
// value of the RFC's errata.
TEST(OAuth, SignatureOfTheRfcTemporaryCredentialsRequest) {
  Params params = {{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                   {"oauth_signature_method", "HMAC-SHA1"},
                   {"oauth_timestamp", "137131200"},
                   {"oauth_nonce", "wIjqoS"},
                   {"oauth_callback", "http://printer.example.com/ready"}};
  std::string base = signatureBaseString("POST", "https://photos.example.net/initiate", params);
  // The empty third argument is the token secret, which a temporary-credentials request does not
  // have yet.
  EXPECT_EQ(hmacSha1Signature(base, "kd94hf93k423kf44", ""), "74KNZJeDHnMBp0EMJ9ZHt/XKycU=");
}

// The network's published example of a signed status update, through the whole header.
TEST(OAuth, AuthorizationHeaderOfThePublishedStatusUpdateExample) {
  Credentials credentials{"xvz1evFS4wEEPTGEFPHBog", "kAzPIfP79Ty20p7aeg5IA8N2EOpkZ0VliBBeS8T7aCc",
                          "379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd",
                          "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"};
  // The fixed nonce and timestamp make the signature reproducible. The query's include_entities
  // and the body's status are signed but left out of the header. The header lists only the oauth_
  // parameters, sorted by name, with oauth_version added and each value percent-encoded, so the
  // signature's '+' and '=' show as %2B and %3D.
  std::string header = authorizationHeader(
      "POST", "https://api.twitter.com/1.1/statuses/update.json?include_entities=true",
      {{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}}, credentials, {},
      "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg", "1318622958");
  EXPECT_EQ(header,
            "OAuth oauth_consumer_key=\"xvz1evFS4wEEPTGEFPHBog\", "
            "oauth_nonce=\"kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg\", "
            "oauth_signature=\"hCtSmYh%2BiHYCEqBWrE7C7hYmtUk%3D\", oauth_signature_method=\"HMAC-SHA1\", "
            "oauth_timestamp=\"1318622958\", oauth_token=\"379629081-TrCcUDmFiGpMDrEGElAFRpVFFO2IwXVlP3tqZFKd\", "
            "oauth_version=\"1.0\"");
}

TEST(OAuth, FormRoundTripAndNonce) {
  Params params = {{"status", "a b+c&d=é"}, {"empty", ""}};
  EXPECT_EQ(parseForm(formEncode(params)), params);
  // An empty segment between two '&' yields no pair, and a name without '=' gets an empty value.
  EXPECT_EQ(parseForm("a&&b=1"), (Params{{"a", ""}, {"b", "1"}}));
  std::string n1 = makeNonce(), n2 = makeNonce();
  // Each nonce is 32 characters, and two calls in a row must differ.
  EXPECT_EQ(n1.size(), 32u);
  EXPECT_NE(n1, n2);
}
