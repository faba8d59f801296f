/*
 * Sets up Xerces-C through one static guard object, whose constructor records whether that worked
 * and whose destructor undoes only a set-up that did.
 */
#include "KXR/datapump/kexo_xml_platform.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <string>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"

namespace {

class xml_platform_guard {
 public:
  xml_platform_guard() {
    try {
      xercesc::XMLPlatformUtils::Initialize("en_US");
      m_ok = true;
    } catch (const xercesc::XMLException& e) {
      tk_trace(3, "The XML library could not be initialised: {}",
               std::u16string(reinterpret_cast<const char16_t*>(e.getMessage())));
    }
  }
  ~xml_platform_guard() {
    if (m_ok) xercesc::XMLPlatformUtils::Terminate();
  }
  xml_platform_guard(const xml_platform_guard&) = delete;
  xml_platform_guard& operator=(const xml_platform_guard&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool m_ok = false;
};

}  // namespace

void kexo_xml_platform_init() {
  // The constructor catches the XMLException, so the guard counts as built even after a failure:
  // the set-up is not tried again and every later call throws.
  static xml_platform_guard guard;
  if (!guard.ok())
    throw tk_exception(std::string("The XML library could not be initialised."), tk_level::ends_operation);
}
