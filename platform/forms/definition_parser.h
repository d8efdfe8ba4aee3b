// Reads the text of a form definition into a tree of objects and their properties. Only the
// syntax is checked here; what the properties mean is the form loader's business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms::definition {

struct Value {
  enum class Type { Integer, String, Identifier, List, Set };
  Type type = Type::Integer;
  int64_t integer = 0;       // Integer (decimal or $hex)
  std::string text;          // String (quotes removed) or Identifier
  std::vector<Value> items;  // List: ( 'a' 'b' ); Set: [fsBold, fsItalic]
  int line = 0;
};

struct Property {
  std::string name;  // may be dotted: "Font.Name", "Items.Strings"
  Value value;
  int line = 0;
};

struct Object {
  std::string name;
  std::string class_name;
  std::vector<Property> properties;
  std::vector<Object> children;
  int line = 0;
};

// The root object of the text. Raises EFormDefinitionError("line N: ...") on a syntax error.
Object Parse(const std::string& text);

}  // namespace forms::definition
