#include "engine/oci_handles.h"

#include "engine/eng_error.h"
#include "engine/eng_text.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace engine::oci {

namespace {

std::mutex registry_lock;
std::unordered_map<const void*, handle*>& registry() {
  static std::unordered_map<const void*, handle*> live;
  return live;
}

void unregister(handle* h) {
  std::lock_guard<std::mutex> lock(registry_lock);
  registry().erase(h);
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

handle* find_handle(const void* p, std::initializer_list<ub4> types) {
  if (!p) return nullptr;
  std::lock_guard<std::mutex> lock(registry_lock);
  auto it = registry().find(p);
  if (it == registry().end()) return nullptr;
  for (ub4 t : types)
    if (it->second->type == t) return it->second;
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
  if (auto* s = dynamic_cast<session_handle*>(h); s && s->server && s->server->active == s)
    s->server->active = nullptr;
  if (auto* srv = dynamic_cast<server_handle*>(h); srv && srv->active) srv->active->server = nullptr;
  unregister(h);
  delete h;
}

std::string text_in(const env_handle* env, const void* bytes, std::size_t byte_count) {
  if (!bytes) return {};
  if (env->utf16) return utf16_bytes_to_utf8(bytes, byte_count);
  return std::string(static_cast<const char*>(bytes), byte_count);
}

std::string text_out(const env_handle* env, const std::string& utf8) {
  if (!env->utf16) return utf8;
  std::u16string wide = utf8_to_utf16(utf8);
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

sword guarded(void* err, const std::function<sword()>& body) {
  auto* e = find<error_handle>(err, OCI_HTYPE_ERROR);
  auto record = [&](sb4 code, const std::string& message) {
    if (e) e->code = code, e->message = message;
    return OCI_ERROR;
  };
  try {
    if (e) e->code = 0, e->message.clear();
    return body();
  } catch (const ora_error& x) {
    return record(x.number(), x.what());
  } catch (const std::exception& x) {
    return record(600, ora_message(600, std::string("internal error code, arguments: [") + x.what() + "]"));
  }
}

session& session_of(svcctx_handle* svc) {
  if (!svc || !svc->user_session || !svc->user_session->db) throw ora_error::with_text(1012, "not logged on");
  return *svc->user_session->db;
}

}  // namespace engine::oci
