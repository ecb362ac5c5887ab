// The expression rules of the check box, bitmap and option button bindings:
// the entries are scanned with the object-reference scanner over its default
// delimiters and keywords, as the run-time reads the expressions later.
#include <string>

#include "binding_dialogs.h"
#include "kv/ascii.h"
#include "lex_scanner.h"

namespace {

// Builds the IN and OUT expression texts from what the user typed and takes the entries apart
// again when a dialog reopens. The scanning functions each start a Scan of their own at the
// beginning of the text, so nothing carries over between calls. CheckOutExpression and
// ReadCheckOutExpression are a pair: the words "then" and "else" that one writes are the landmarks
// the other looks for.
constexpr int16_t kFirstOperator = kLexDelimiterBase + 1, kLastOperator = kLexDelimiterBase + 16;

struct Scan {
    explicit Scan(const char* text) {
        LexInit(nullptr, text ? text : "", LexDefaultDelimiters, LexDefaultKeywords, nullptr, &scanner);
    }
    int16_t Next(TextBuf* out) { return LexNext(&scanner, out); }
    int16_t NextRaw(TextBuf* out) { return LexNextRaw(&scanner, out); }
    LexScanner scanner;
};

bool IsWord(int16_t code, const TextBuf& token, const char* word) {
    return code == kLexWord && kv::EqualNoCase(token.c_str(), word);
}

bool HasToken(const std::string& text) {
    Scan scan(text.c_str());
    TextBuf token;
    return scan.Next(&token) != kLexEnd;
}

}  // namespace

bool BeginsWithOperator(const char* text) {
    Scan scan(text);
    TextBuf token;
    int16_t code = scan.Next(&token);
    return code >= kFirstOperator && code <= kLastOperator;
}

std::string CheckInExpression(const std::string& entry) {
    // ">= 5" becomes "this >= 5", while "5" becomes "this = 5".
    return std::string("this ") + (BeginsWithOperator(entry.c_str()) ? "" : "= ") + entry;
}

std::string OptionInExpression(const std::string& entry) {
    Scan scan(entry.c_str());
    TextBuf token;
    // The token is passed by reference, so IsWord sees what Next has just filled in. Case is
    // ignored: "This > 5" is kept.
    if (IsWord(scan.Next(&token), token, "this")) return entry;
    return CheckInExpression(entry);
}

std::string CheckOutExpression(const std::string& checked, const std::string& unchecked) {
    return "if (checked) then " + checked + " else " + unchecked + " endif";
}

std::string InExpressionEntry(const char* in) {
    if (!in) return "";
    Scan scan(in);
    TextBuf token;
    if (scan.Next(&token) != kLexWord) return "";
    // For "this = 5" this gives "= 5", not the bare "5"; storing it again still yields "this = 5",
    // because the entry now begins with an operator.
    return kv::Trim(in + scan.scanner.position);
}

bool ReadCheckOutExpression(const char* out, std::string* checked, std::string* unchecked) {
    checked->clear();
    unchecked->clear();
    if (!out) return false;
    Scan scan(out);
    TextBuf token;
    for (;;) {
        int16_t code = scan.Next(&token);
        if (code == kLexEnd || code < 0) return false;
        if (IsWord(code, token, "then")) break;
    }
    TextBuf first, word, second;
    int16_t code = scan.NextRaw(&first);
    if (code == kLexEnd || code < 0) return false;
    // Each value is a single token. With "a + b" after "then", the token here is "+", so the text
    // is refused.
    if (!IsWord(scan.Next(&word), word, "else")) return false;
    code = scan.NextRaw(&second);
    if (code == kLexEnd || code < 0) return false;
    *checked = first.c_str();
    *unchecked = second.c_str();
    return true;
}

// Whether an entry holds a token at all.
bool BindingEntryHasToken(const std::string& text) { return HasToken(text); }
