// kexo_xml_bound: what the entities of an XML description may expand to.
//
// A description is outside input, and an entity of a megabyte referenced a
// thousand times (the library's own limit counts expansions, not bytes)
// would expand to a gigabyte. kexo_bounded_sax_parser is the library's SAX
// parser that, at each entity declaration of the document's DTD, works out
// how much the entities declared so far could expand to in this document:
// every reference to an entity in the text (in the DTD, the content or an
// attribute) counted once with the entity's whole expansion, nested
// references included. Entities are declared before they are used, so this
// bound is known before any of their text is expanded. Past the limit the
// parse stops with a tk_exception (level 0) saying why. A real description
// declares no entity at all.
//
// One parser per document and thread. `document` must outlive the parser.
// REQUIRES: kexo_xml_platform_init() has run.
#pragma once

#include <xercesc/parsers/SAXParser.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Characters (UTF-16 units) the entities of one description may add; far
// above anything a description needs, far below what costs noticeable time.
inline constexpr std::size_t kexo_entity_expansion_limit = 16u << 20;
// Entity declarations a description may hold.
inline constexpr std::size_t kexo_entity_declaration_limit = 256;

class kexo_bounded_sax_parser : public xercesc::SAXParser {
 public:
  explicit kexo_bounded_sax_parser(std::size_t limit = kexo_entity_expansion_limit);

  // Counts the references in the next piece of the document, about to be
  // handed to the library. False when the entities declared so far would
  // now expand beyond the limit (over_limit() says so).
  bool count(std::string_view piece);
  std::string over_limit() const;

  void entityDecl(const xercesc::DTDEntityDecl& decl, bool is_parameter_entity, bool ignored) override;

  // What the entities declared so far could expand to in the document
  // (saturated just above the limit).
  std::uint64_t bound() const { return m_bound; }

 private:
  struct entity {
    std::uint64_t length = 0;             // of its replacement text
    std::vector<std::string> references;  // "&name" or "%name", as found in that text
    std::uint64_t expansion = 0;          // with everything it references
    int state = 0;                        // 0 not worked out, 1 in progress, 2 done
  };

  std::uint64_t expansion_of(entity& e);
  void work_out_bound();
  void add_reference(std::string_view reference);

  std::uint64_t m_limit;
  std::uint64_t m_bound = 0;
  std::string m_carry;  // the start of a reference the last piece ended in
  std::unordered_map<std::string, std::uint64_t> m_reference_counts;  // "&name" / "%name" -> times in the text
  std::unordered_map<std::string, entity> m_entities;                 // by "&name" / "%name"
};
