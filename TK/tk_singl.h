// tk_singleton<T>: makes an object the one live instance of its class.
//
// T derives from tk_singleton<T>; constructing a T registers it in T's slot
// and destroying it clears the slot. The entry function of each program
// builds and destroys the process-wide services (logger, error handler,
// front end, convertor ...); any thread may reach a registered instance
// through the accessors while it lives. The slot is atomic. Internal errors
// (source "tk_singl"): 35 a second instance while one is registered (the
// registered one stays), 59/66 an accessor without an instance. Clearing an
// already clear slot (46) cannot throw from a destructor: it is traced.
#pragma once

#include <atomic>

#include "TK/tk_excep.h"

void tk_singleton_slot_clear_twice();  // traces the line-46 internal error

template <class T>
class tk_singleton {
 public:
  // Line 59: pointer form of the accessor.
  static T* get_instance() {
    T* p = instance_or_null();
    if (!p) throw tk_mail_assertion("tk_singl", 59);
    return p;
  }
  // Line 66: reference form of the accessor.
  static T& instance() {
    T* p = instance_or_null();
    if (!p) throw tk_mail_assertion("tk_singl", 66);
    return *p;
  }
  // The registered instance or null; never raises.
  static T* instance_or_null() { return static_cast<T*>(slot().load(std::memory_order_acquire)); }
  static bool exists() { return instance_or_null() != nullptr; }

  tk_singleton(const tk_singleton&) = delete;
  tk_singleton& operator=(const tk_singleton&) = delete;

 protected:
  tk_singleton() {
    tk_singleton* expected = nullptr;
    if (!slot().compare_exchange_strong(expected, this, std::memory_order_acq_rel))
      throw tk_mail_assertion("tk_singl", 35);
  }
  virtual ~tk_singleton() {
    tk_singleton* expected = this;
    if (!slot().compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel) && !expected)
      tk_singleton_slot_clear_twice();
  }

 private:
  // Holds the base pointer: the T part is not built yet when it registers.
  static std::atomic<tk_singleton*>& slot() {
    static std::atomic<tk_singleton*> s{nullptr};
    return s;
  }
};
