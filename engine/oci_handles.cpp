#include "engine/oci_handles.h"

#include "engine/eng_error.h"
#include "engine/eng_text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>

namespace engine::oci {

namespace {

std::mutex registry_lock;
std::unordered_map<const void*, handle*>& registry() {
  static std::unordered_map<const void*, handle*> live;
  return live;
}

// Counts the handles ever unregistered. A thread's cache of handles it found
// live is good only while this count stays what it was when it filled it:
// a freed handle (or a new one at a freed one's address) is never answered
// from the cache.
std::atomic<std::uint64_t> registry_removals{0};

// The handles a thread looked up last: an OCI call names the same few
// handles row after row, and each would otherwise cost a lock and a hash.
// An entry counts only while the removal count is the one it was found under.
struct found_cache {
  static constexpr int slot_bits = 7;
  static constexpr std::size_t slots = std::size_t{1} << slot_bits;
  struct entry {
    const void* key = nullptr;
    handle* value = nullptr;
    std::uint64_t removals = 0;
  };
  entry at[slots];
};
thread_local found_cache found;

// Fibonacci hashing: handles lie a fixed size apart on the heap, which a
// plain modulo would fold onto a few slots.
std::size_t slot_of(const void* p) {
  const std::uint64_t mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(mixed >> (64 - found_cache::slot_bits));
}

void unregister(handle* h) {
  std::lock_guard<std::mutex> lock(registry_lock);
  if (registry().erase(h) != 0) registry_removals.fetch_add(1, std::memory_order_release);
}

template <class T>
void destroy_all(std::vector<T*>& list) {
  for (T* h : list) {
    unregister(h);
    delete h;
  }
  list.clear();
}

template <class T>
void forget(std::vector<T*>& list, handle* h) {
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

}  // namespace

env_handle::~env_handle() {
  // Sessions first, so that nothing still points at a closed database.
  std::vector<handle*> rest(children.begin(), children.end());
  children.clear();
  std::stable_partition(rest.begin(), rest.end(), [](handle* h) { return h->type == OCI_HTYPE_STMT; });
  for (handle* h : rest) {
    unregister(h);
    delete h;
  }
}

session_handle::~session_handle() { close_results(); }

void session_handle::close_results() {
  if (!db) return;
  for (handle* h : env->children)
    if (auto* st = dynamic_cast<stmt_handle*>(h); st && st->owner == db.get()) {
      st->clear_results();
      st->owner = nullptr;
    }
}

stmt_handle::~stmt_handle() {
  rows.reset();
  destroy_all(defines);
  destroy_all(binds);
  destroy_all(params);
}

void stmt_handle::clear_results() {
  rows.reset();
  row_count = 0;
  destroy_all(params);
}

void* publish(handle* h) {
  std::lock_guard<std::mutex> lock(registry_lock);
  registry()[h] = h;
  return h;
}

namespace {

// The registry's answer for `p`, kept in `cached` when nothing was
// unregistered since `removals` was read. Out of line: the cache answers
// nearly every call.
[[gnu::noinline]] handle* registry_lookup(const void* p, found_cache::entry& cached, std::uint64_t removals) {
  std::lock_guard<std::mutex> lock(registry_lock);
  auto it = registry().find(p);
  if (it == registry().end()) return nullptr;
  if (registry_removals.load(std::memory_order_relaxed) == removals) cached = {p, it->second, removals};
  return it->second;
}

// The live handle at `p` (null for none), through the thread's cache.
handle* live_handle(const void* p) {
  const std::uint64_t removals = registry_removals.load(std::memory_order_acquire);
  found_cache::entry& e = found.at[slot_of(p)];
  if (e.key == p && e.removals == removals) return e.value;
  return registry_lookup(p, e, removals);
}

}  // namespace

handle* find_handle(const void* p, std::initializer_list<ub4> types) {
  if (!p) return nullptr;
  handle* h = live_handle(p);
  if (!h) return nullptr;
  for (ub4 t : types)
    if (h->type == t) return h;
  return nullptr;
}

void destroy(handle* h) {
  if (auto* d = dynamic_cast<define_handle*>(h); d && d->stmt) forget(d->stmt->defines, h);
  if (auto* b = dynamic_cast<bind_handle*>(h); b && b->stmt) forget(b->stmt->binds, h);
  if (auto* p = dynamic_cast<param_handle*>(h)) {
    std::lock_guard<std::mutex> lock(registry_lock);
    for (auto& [key, live] : registry())
      if (auto* s = dynamic_cast<stmt_handle*>(live)) forget(s->params, p);
  }
  if (h->env && h->env != h) h->env->children.erase(h);
  if (auto* s = dynamic_cast<session_handle*>(h); s && s->server && s->server->active == s) s->server->active = nullptr;
  if (auto* srv = dynamic_cast<server_handle*>(h); srv && srv->active) srv->active->server = nullptr;
  unregister(h);
  delete h;
}

void text_in(const env_handle* env, const void* bytes, std::size_t byte_count, std::string& out) {
  out.clear();
  if (!bytes) return;
  if (env->utf16) return append_utf16_bytes_as_utf8(bytes, byte_count, out);
  out.assign(static_cast<const char*>(bytes), byte_count);
}

std::string text_in(const env_handle* env, const void* bytes, std::size_t byte_count) {
  if (!bytes) return {};
  if (env->utf16) return utf16_bytes_to_utf8(bytes, byte_count);
  return std::string(static_cast<const char*>(bytes), byte_count);
}

std::string text_out(const env_handle* env, const std::string& utf8) {
  if (!env->utf16) return utf8;
  // ASCII text (a ROWID, most names) unit by unit, without a UTF-16 copy.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(utf8.size() * 2, '\0');
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const char16_t unit = static_cast<unsigned char>(utf8[i]);
      std::memcpy(out.data() + 2 * i, &unit, sizeof unit);
    }
    return out;
  }
  std::u16string wide = utf8_to_utf16(utf8);
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

error_handle* fresh_error(void* err) {
  auto* e = find<error_handle>(err, OCI_HTYPE_ERROR);
  if (e) e->code = 0, e->message.clear();
  return e;
}

sword record_failure(error_handle* e, const std::exception& failure) {
  sb4 code = 600;
  std::string message;
  if (const auto* x = dynamic_cast<const ora_error*>(&failure)) {
    code = x->number();
    message = x->what();
  } else {
    message = ora_message(600, std::string("internal error code, arguments: [") + failure.what() + "]");
  }
  if (e) e->code = code, e->message = std::move(message);
  return OCI_ERROR;
}

session& session_of(svcctx_handle* svc) {
  if (!svc || !svc->user_session || !svc->user_session->db) throw ora_error::with_text(1012, "not logged on");
  return *svc->user_session->db;
}

}  // namespace engine::oci
