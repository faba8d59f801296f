// ora_engine: connecting and handing out the target database. Apart from
// ora_conn.cpp because the target database (ora_database) is built here.
#include "ORA/ora_engi.h"

#include "UDB/udb_db.h"

std::unique_ptr<udb_database> ora_engine::open_db(const std::u16string& host, const std::u16string& user,
                                                  const std::u16string& password, const std::u16string& port,
                                                  const std::u16string& service) {
  return open_db(make_connect_identifier(host, port, service), user, password);
}

std::unique_ptr<udb_database> ora_engine::open_db(const std::u16string& data_source, const std::u16string& user,
                                                  const std::u16string& password) {
  connect(data_source, user, password);
  return make_ora_database(*this, data_source, 1);
}
