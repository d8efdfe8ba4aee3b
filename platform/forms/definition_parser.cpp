/*
 * Turns the text of a form definition into a tree of objects, properties and values by recursive
 * descent. The lexer hands over one token at a time and the parser holds a single current token,
 * from which it picks what to read next. A parse method is entered with the current token at the
 * start of its construct and leaves it on the first token after that construct, so the methods can
 * follow one another without backing up. Syntax errors go through Fail, which throws with a line
 * number, so a caller gets a whole tree or an exception.
 */
#include "platform/forms/definition_parser.h"

#include <cctype>

#include "platform/forms/form.h"

namespace forms::definition {

namespace {

struct Token {
  enum class Type { End, Identifier, Integer, String, Symbol };
  Type type = Type::End;
  std::string text;     // identifier, string contents, or the symbol character
  int64_t integer = 0;  // Integer
  int line = 1;
};

// Being noreturn, it may end a function that has to return a value, as in ParseValue.
[[noreturn]] void Fail(int line, const std::string& message) {
  throw EFormDefinitionError("line " + std::to_string(line) + ": " + message);
}

// The cast matters because the <cctype> functions are undefined for negative values, which a plain
// char above 127 can be.
bool IsIdentifierStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
// The dot is included so that a dotted name such as Font.Name arrives as one token.
bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool SameWord(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  // Both words must end together: "ending" against "end" stops at i = 3 with letters left in a, so
  // they differ.
  return i == a.size() && !b[i];
}

// Splits the text into tokens, one at a time.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : text_(text) {}

  Token Next() {
    SkipBlanksAndComments();
    Token token;
    token.line = line_;
    // At the end of the text the token keeps its default type, End. Further calls return End
    // again, so the parser can test for it repeatedly.
    if (pos_ >= text_.size()) return token;
    const char c = text_[pos_];
    if (IsIdentifierStart(c)) {
      token.type = Token::Type::Identifier;
      while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) token.text += text_[pos_++];
    } else if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
      // A minus sign counts only directly before a digit; elsewhere it is an unexpected character.
      token.type = Token::Type::Integer;
      token.integer = ReadDecimal();
    } else if (c == '$') {
      token.type = Token::Type::Integer;
      token.integer = ReadHex();
    } else if (c == '\'' || c == '#') {
      token.type = Token::Type::String;
      token.text = ReadString();
    } else if (std::string("=:()[],+").find(c) != std::string::npos) {
      token.type = Token::Type::Symbol;
      token.text = c;
      ++pos_;
    } else {
      Fail(line_, std::string("unexpected character '") + c + "'");
    }
    return token;
  }

 private:
  // Values beyond this cannot be any property's value; refusing them early avoids overflow.
  static constexpr int64_t kLargest = 0xFFFFFFFFll;

  void SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        // Lines are counted here alone. That suffices because a comment stops before its newline
        // and a string may not contain one.
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  int64_t ReadDecimal() {
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    int64_t value = 0;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) {
      value = value * 10 + (text_[pos_++] - '0');
      // Checked after each digit, so value is at most kLargest before the next multiplication and
      // cannot overflow 64 bits. 4294967295 passes and 4294967296 is refused; the limit applies to
      // the digits, before the sign.
      if (value > kLargest) Fail(line_, "number too large");
    }
    // Without this, 12ab would split into a number and a name. A dot counts as well, so 1.5 is
    // refused.
    if (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) Fail(line_, "malformed number");
    return negative ? -value : value;
  }

  int64_t ReadHex() {
    ++pos_;  // '$'
    int64_t value = 0;
    int digits = 0;
    while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_++])));
      // $1F gives 1, then 1 * 16 + 15 = 31.
      value = value * 16 + (IsDigit(c) ? c - '0' : c - 'a' + 10);
      if (value > kLargest) Fail(line_, "number too large");
      ++digits;
    }
    // Refuses a lone $ as well as digits that run into other name characters, such as $1G.
    if (digits == 0 || (pos_ < text_.size() && IsIdentifierChar(text_[pos_]))) {
      Fail(line_, "malformed hexadecimal number");
    }
    return value;
  }

  // A string is a run of quoted parts ('It''s') and character codes (#39), with nothing between.
  std::string ReadString() {
    std::string result;
    while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
      if (text_[pos_] == '#') {
        ++pos_;
        int code = 0;
        int digits = 0;
        // Stopping once code reaches 256 keeps it small however many digits follow: #99999 stops
        // at 999 and is refused below.
        while (pos_ < text_.size() && IsDigit(text_[pos_]) && code < 256) {
          code = code * 10 + (text_[pos_++] - '0');
          ++digits;
        }
        if (digits == 0 || code > 255) Fail(line_, "malformed character code");
        result += static_cast<char>(code);
        continue;
      }
      ++pos_;  // opening quote
      for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == '\n') Fail(line_, "unterminated string");
        // A quote followed by another stands for one quote character, and both are skipped; a
        // quote followed by anything else closes the part. The outer loop then goes on if a
        // character code or a new part follows directly, so 'a'#39'b' reads as a'b.
        if (text_[pos_] == '\'') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            result += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;  // closing quote
          break;
        }
        result += text_[pos_++];
      }
    }
    return result;
  }

  // A reference, not a copy: the text must outlive the lexer.
  const std::string& text_;
  size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  // Loads the first token, since the parse methods expect one to be current.
  explicit Parser(const std::string& text) : lexer_(text) { Advance(); }

  Object ParseRoot() {
    if (!IsWord("object")) Fail(token_.line, "a definition starts with 'object Name: TClass'");
    Object root = ParseObject();
    if (token_.type != Token::Type::End) Fail(token_.line, "text after the final 'end'");
    return root;
  }

 private:
  void Advance() { token_ = lexer_.Next(); }

  // Only identifiers can match, so a quoted 'end' is never taken for the keyword.
  bool IsWord(const char* word) const {
    return token_.type == Token::Type::Identifier && SameWord(token_.text, word);
  }
  bool IsSymbol(char symbol) const {
    return token_.type == Token::Type::Symbol && token_.text[0] == symbol;
  }

  std::string ExpectIdentifier(const char* what) {
    if (token_.type != Token::Type::Identifier) Fail(token_.line, std::string("expected ") + what);
    // Copied before Advance, which overwrites the current token.
    std::string text = token_.text;
    Advance();
    return text;
  }

  void ExpectSymbol(char symbol, const std::string& context) {
    if (!IsSymbol(symbol)) Fail(token_.line, std::string("expected '") + symbol + "' " + context);
    Advance();
  }

  // At 'object': object Name: TClass, its properties and nested objects, then 'end'.
  Object ParseObject() {
    Object object;
    object.line = token_.line;
    Advance();
    object.name = ExpectIdentifier("an object name after 'object'");
    ExpectSymbol(':', "after the object name " + object.name);
    object.class_name = ExpectIdentifier("a class name after ':'");
    for (;;) {
      // Tested before the other cases so that the message can name the object left open.
      if (token_.type == Token::Type::End) {
        Fail(token_.line, "missing 'end' of object " + object.name);
      } else if (IsWord("end")) {
        // Consumes this object's own 'end', so an enclosing ParseObject resumes at the token after
        // it.
        Advance();
        return object;
      } else if (IsWord("object")) {
        object.children.push_back(ParseObject());
      } else {
        // Whatever is neither keyword must be a property, so no property can be called object or
        // end. Properties and children may be mixed in the text; each list keeps its own order,
        // but the order between the two is not recorded.
        object.properties.push_back(ParseProperty());
      }
    }
  }

  Property ParseProperty() {
    Property property;
    property.line = token_.line;
    property.name = ExpectIdentifier("a property name, 'object' or 'end'");
    ExpectSymbol('=', "after " + property.name);
    property.value = ParseValue();
    return property;
  }

  Value ParseValue() {
    Value value;
    value.line = token_.line;
    switch (token_.type) {
      case Token::Type::Integer:
        value.type = Value::Type::Integer;
        value.integer = token_.integer;
        Advance();
        return value;
      case Token::Type::Identifier:
        value.type = Value::Type::Identifier;
        value.text = token_.text;
        Advance();
        return value;
      case Token::Type::String:
        value.type = Value::Type::String;
        value.text = ParseJoinedString();
        return value;
      case Token::Type::Symbol:
        // Any other symbol leaves the switch and fails below, as the end of the text does.
        if (IsSymbol('(')) return ParseList();
        if (IsSymbol('[')) return ParseSet();
        break;
      case Token::Type::End:
        break;
    }
    Fail(token_.line, "expected a value");
  }

  // 'first part' + 'second part' (long strings are split over lines).
  std::string ParseJoinedString() {
    std::string text = token_.text;
    Advance();
    // Only a plus sign joins strings. Without one, 'a' 'b' in a list stays two items.
    while (IsSymbol('+')) {
      Advance();
      if (token_.type != Token::Type::String) Fail(token_.line, "expected a string after '+'");
      text += token_.text;
      Advance();
    }
    return text;
  }

  Value ParseList() {
    Value list;
    list.type = Value::Type::List;
    list.line = token_.line;
    Advance();
    // Items follow one another without separators and may be lists or sets themselves; a comma is
    // refused by ParseValue. An empty pair of parentheses gives a list with no items.
    while (!IsSymbol(')')) {
      // Reports the line where the list opened, which is more use than the last line of the text.
      if (token_.type == Token::Type::End) Fail(list.line, "unterminated list");
      list.items.push_back(ParseValue());
    }
    Advance();
    return list;
  }

  Value ParseSet() {
    Value set;
    set.type = Value::Type::Set;
    set.line = token_.line;
    Advance();
    while (!IsSymbol(']')) {
      Value item;
      item.type = Value::Type::Identifier;
      item.line = token_.line;
      item.text = ExpectIdentifier("a name in the set");
      set.items.push_back(item);
      // A comma is demanded unless the set closes here. After a comma the loop tests for the
      // bracket again, so [fsBold,] is accepted and holds one name.
      if (!IsSymbol(']')) ExpectSymbol(',', "between the names of a set");
    }
    Advance();
    return set;
  }

  Lexer lexer_;
  Token token_;
};

}  // namespace

Object Parse(const std::string& text) {
  return Parser(text).ParseRoot();
}

}  // namespace forms::definition
