// kexo_reader_th: the row decoders of a dump, one class per group of export
// versions, made by the factory `create`.
//
// One decoder exists per opened dump; it belongs to the dump's kexo_file and
// every kexo_table of that dump drives it: per table `reset`, per classic
// data segment `skip_field_description` (behind the INSERT statement), then
// per row `get_record`, and `check_for_eof` to tell the end of the rows. The
// classes differ in how they skip the binary column description, read
// LONG RAW chunks and order CLOB text bytes (which versions each reads is
// said by the table of versions, kexo_dump_version.h):
//
//   kexo_reader_th        the classic row format; never made itself
//   kexo_reader_th_7      export version 7
//   kexo_reader_th_8      export version 8 (8.0.4/8.0.5, 8.0.6, 8.1)
//   kexo_reader_th_9      export version 9
//   kexo_reader_th_10     export versions 10, 11 and 12
//   kexo_pump_reader_th   Data Pump rows (kexo_pump_reader_th.h)
//
// Values are decoded by the value decoders (kexo_values.h) through
// `get_ole_value`, which Data Pump rows use too. Text is decoded by the
// dump's character sets (`set_charset`, lent by the reader).
//
// A row, classic or Data Pump, is read through one kexo_row_cursor over
// [row start, data end), whether its bytes lie in the stream's buffer or
// not. Every read is bounded by the data end given to `get_record` and by
// the end of the stream; a value that would pass either fails the row with
// a level-0 framing error (kexo_dump_end, "Can't read record. EOF
// reached ...").
// Errors name the byte offset and the column. A classic row whose lengths
// hold but one of whose values cannot be decoded is read to its end first,
// so that the value error (kexo_row_errors.h) comes with the position of
// the next row; a row whose lengths do not hold, that ends early or consumes
// no bytes is a framing error, after which the table's next row cannot be
// found.
//
// The classic scan walks rows with `m_frame_only` set: the same reading of
// lengths and chunks, without decoding, so that it steps over row data
// without ever searching it; the record's fields are then left as they are.
//
// One thread at a time (the thread that reads the dump); no locks.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KXR/kexo_byte_view.h"
#include "KXR/kexo_dump_version.h"
#include "KXR/kexo_stream.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_oratype.h"
#include "KXR/values/kexo_values.h"
#include "TK/ole_var.h"
#include "UDB/udb_db.h"

class kexo_row_cursor;
namespace port {
class spill_file;
}

// A text value that arrives with U+FFFD where its bytes are not text of its
// character set.
struct kexo_replaced_text {
  const t_orcale_ftd* column = nullptr;
  std::int64_t offset = 0;  // where the value starts in the dump
  std::string bytes;        // the first bytes replaced, as \xNN
  std::uint16_t set_id = 0;
};

// The column names of a segment's INSERT statement, in order. Each change
// counts, so that the row decoder sees a new list without comparing it row
// after row.
class kexo_field_names {
 public:
  kexo_field_names& operator=(std::vector<std::u16string> names) {
    m_names = std::move(names);
    ++m_version;
    return *this;
  }
  kexo_field_names& operator=(std::initializer_list<std::u16string> names) {
    m_names.assign(names);
    ++m_version;
    return *this;
  }
  void clear() {
    m_names.clear();
    ++m_version;
  }
  const std::vector<std::u16string>& names() const { return m_names; }
  std::size_t size() const { return m_names.size(); }
  bool empty() const { return m_names.empty(); }
  std::uint64_t version() const { return m_version; }

 private:
  std::vector<std::u16string> m_names;
  std::uint64_t m_version = 0;
};

class kexo_reader_th {
 public:
  // The decoder the table of versions names for `version`; null for a
  // version it refuses or does not list. Version 8 takes its release from
  // the header word.
  static std::unique_ptr<kexo_reader_th> create(const kexo_dump_version& version);

  virtual ~kexo_reader_th();
  kexo_reader_th(const kexo_reader_th&) = delete;
  kexo_reader_th& operator=(const kexo_reader_th&) = delete;

  // Skips the column description that follows a classic INSERT statement;
  // leaves the stream at the segment's first row. May set m_skip_blob_flag
  // and, from version 9 on, the charset_id, oratype and type_code of the
  // schema's columns (taken in the order of the description).
  // REQUIRES: every column of `schema` is a t_orcale_ftd.
  virtual void skip_field_description(kexo_stream& stream, udb_schema& schema) = 0;

  // Decodes the row at the stream's position into *record, reusing its
  // fields: one field per schema column, at the column's index, named once
  // for the segment (the caller leaves the names as they are). *next_pos
  // receives where the next row begins. `data_end` is the end of the
  // table's data. Throws tk_exception (level 0 unless said otherwise) when
  // the row cannot be read; *record is then unspecified. A row whose framing
  // held but one of whose values could not be decoded throws a value error
  // (kexo_value_code) with *next_pos already set, so the table steps over
  // it; any other error ends the table's rows.
  // REQUIRES: every column of `schema` is a t_orcale_ftd.
  virtual void get_record(kexo_stream& stream, const udb_schema& schema, std::int64_t data_end, std::int64_t* next_pos,
                          udb_record* record);

  // The classic scan's walk: frames the rows from the stream's position as
  // get_record does with m_frame_only set, with one cursor for them all,
  // until the bytes that end the table's rows (FF FF, left unread) or
  // `max_rows` rows. A row with a bad value is framed like any other.
  // Returns the rows framed; the stream stands where the next row begins.
  // A row whose framing breaks throws as get_record does, the stream left
  // where its reading stopped. REQUIRES: m_frame_only.
  std::int64_t frame_rows(kexo_stream& stream, const udb_schema& schema, std::int64_t data_end, std::int64_t max_rows);

  // True when the next two bytes end the table's rows (FF FF); the stream
  // position is unchanged.
  virtual bool check_for_eof(kexo_stream& stream);

  virtual bool has_lob_prefix() const { return true; }
  // Called once per table before its first data segment.
  virtual void reset() { m_skip_blob_flag = 0; }

  // LONG RAW (and RAW, BFILE, nested-table, VARRAY) bytes of length n
  // (0xFFFD: chunked); a byte array.
  ole_variant get_longraw_value(kexo_stream& stream, std::uint32_t n);
  // LONG text of length n (0xFFFD: chunked), by the column's charset id.
  virtual ole_variant get_long_value(kexo_stream& stream, std::uint32_t n, std::uint16_t charset_id);
  // XMLTYPE text: n bytes, the first 8 dropped.
  virtual ole_variant get_xmltype_value(kexo_stream& stream, std::uint32_t n, std::uint16_t charset_id);
  // Whether CLOB text in charset 871/873 is UTF-16 big-endian (else little).
  virtual bool is_clob_utf16() const { return true; }

  // One value of n bytes at the stream position, decoded for `column`.
  ole_variant get_ole_value(const t_orcale_ftd& column, kexo_stream& stream, std::uint32_t n);
  // The same into *out, refilled in place (a row's slot).
  void read_value_into(const t_orcale_ftd& column, kexo_stream& stream, std::uint32_t n, ole_variant* out) {
    read_value_into(column, kexo_value_encoding_of(column.vartype, column.oratype, column.type_code), stream, n, out);
  }
  // The same for the column's encoding worked out before.
  void read_value_into(const t_orcale_ftd& column, kexo_value_encoding encoding, kexo_stream& stream, std::uint32_t n,
                       ole_variant* out);
  // A TIMESTAMP WITH TIME ZONE value: its local time and offset. A value
  // that names a zone region arrives as its UTC time, told once per column.
  void decode_zoned_value(const t_orcale_ftd& column, const kexo_byte_view& bytes, ole_variant* out);
  // The same by value type and oratype alone (charset id and type code 0).
  ole_variant get_ole_value(VARTYPE vt, int oratype, kexo_stream& stream, std::uint32_t n, std::uint16_t charset_id);
  // A LOB value behind a classic row (header word, then its form).
  ole_variant get_blob_value(kexo_stream& stream, VARTYPE vt, std::uint16_t charset_id);

  // Long values (LONG, LONG RAW, LOBs) whose bytes pass this size go to a
  // temporary file as they are read, not into memory; shorter ones take the
  // usual path.
  void set_spill_threshold(std::size_t bytes) { m_spill_threshold = bytes; }
  static constexpr std::size_t default_spill_threshold = std::size_t{1} << 20;

  // The dump's character sets. REQUIRES: `charset` outlives the decoder or
  // is replaced first. Until set, the decoder has its own (locale database
  // set, UTF-16 national set).
  void set_charset(kexo_charset* charset) { m_charset = charset ? charset : &m_own_charset; }
  kexo_charset& charset() { return *m_charset; }

  // 1: the current segment's rows have no LOB section; 0: they do.
  std::int16_t m_skip_blob_flag = 0;
  // The column names of the current segment's INSERT statement, in order.
  kexo_field_names m_field_names;
  // Columns the rows hold that the table leaves out (a kind the reader
  // cannot decode): their bytes are framed and passed over. Borrowed; may
  // be null.
  const udb_schema* m_left_out = nullptr;
  // Values are stepped over, not decoded (the classic scan's walk).
  bool m_frame_only = false;
  // The text values of the row just read (get_record) that hold a
  // replacement, for the table to name.
  std::vector<kexo_replaced_text> m_replaced_text;
  // Each column of a classic column description as it gives it: the Oracle
  // type number, the size, the character-set id and its form (text from
  // version 8 on, CLOB from version 9 on; form 2 is the national set, 0 not
  // given) and, for a column of a user-defined type, the type's name.
  struct described_column {
    std::uint16_t type = 0;
    std::uint16_t size = 0;
    std::uint16_t charset_id = 0;
    std::uint16_t charset_form = 0;
    std::string type_name;
  };
  static constexpr std::uint16_t national_charset_form = 2;
  // When set, skip_field_description appends every column it reads here, so
  // that rows whose table cannot be read can still be framed. Borrowed.
  std::vector<described_column>* m_described = nullptr;

  // Forgets the column positions worked out for the last schema; called
  // whenever another schema may take its place.
  void forget_schema() {
    m_resolved_schema = nullptr;
    m_named_record = nullptr;
  }

 protected:
  kexo_reader_th();

  // Reading helpers bounded by the data end and the stream end; a short
  // read throws the level-0 EOF error naming the offset. Inline: the column
  // descriptions and the chunked values read every length through them.
  std::uint16_t read_u16le(kexo_stream& stream) {
    std::uint16_t v = 0;
    if (bytes_left(stream) < 2 || !stream.read_u16le(v)) throw_eof_at(stream.tell());
    return v;
  }
  std::uint8_t read_u8(kexo_stream& stream) {
    std::uint8_t v = 0;
    if (bytes_left(stream) < 1 || !stream.read_u8(v)) throw_eof_at(stream.tell());
    return v;
  }
  void read_bytes(kexo_stream& stream, std::size_t n, std::vector<std::uint8_t>* out, bool append);
  void skip_bytes(kexo_stream& stream, std::int64_t n);
  // The n bytes of a value: a view into the stream's buffer where they lie
  // in it at once, else read into m_value_buf; valid until the next read.
  kexo_byte_view value_bytes(kexo_stream& stream, std::size_t n) {
    const std::int64_t origin = stream.tell();
    if (static_cast<std::int64_t>(n) > bytes_left(stream)) throw_eof_at(origin);
    if (const std::uint8_t* in_buffer = stream.take(n)) return kexo_byte_view(in_buffer, n, origin);
    return copied_value_bytes(stream, n, origin);
  }
  // Bytes left before the data end (or the stream end, if nearer).
  std::int64_t bytes_left(const kexo_stream& stream) const {
    const std::int64_t end = m_data_end < stream.end() ? m_data_end : stream.end();
    return end > stream.tell() ? end - stream.tell() : 0;
  }
  // Gives every field of *record its column's name and size when the
  // record or its schema is not the one named last (or forget_schema was
  // called since): once per table rather than per row. A field taken away
  // meanwhile is made again by the row's reading.
  void name_fields_once(const udb_schema& schema, udb_record* record) {
    if (record != m_named_record || &schema != m_named_schema || record->size() != schema.size())
      name_fields(schema, record);
  }
  // Notes a text value of `column` (null: named by name_replaced_text) whose
  // n bytes from `origin` hold a sequence at `at` that is not text of the
  // set `set_id` (0: the database set).
  [[gnu::cold, gnu::noinline]] void note_replaced_text(const t_orcale_ftd* column, const std::uint8_t* data,
                                                       std::size_t n, std::size_t at, std::int64_t origin,
                                                       std::uint16_t set_id);
  // The same for an in-row value decoded by `encoding`.
  void note_replaced_text(const t_orcale_ftd& column, const kexo_byte_view& bytes, std::size_t at,
                          kexo_value_encoding encoding) {
    note_replaced_text(
        &column, bytes.data(), bytes.size(), at, bytes.origin(),
        encoding == kexo_value_encoding::national_text ? m_charset->national_id() : m_charset->database_id());
  }
  // m_value_buf from `skip` on, a LOB, LONG or XMLTYPE value read from
  // `origin`, as text into m_text_buf (kexo_charset::column_text); a
  // replacement is noted for the caller to name.
  void text_of_lob(std::int64_t origin, std::uint16_t charset_id, bool utf8_ids_little_endian, std::size_t skip = 0) {
    unspill();
    const std::uint8_t* data = m_value_buf.data() + skip;
    const std::size_t n = m_value_buf.size() - skip;
    const std::size_t at = m_charset->column_text(data, n, charset_id, utf8_ids_little_endian, &m_text_buf);
    if (at != kexo_text_whole) [[unlikely]]
      note_replaced_text(nullptr, data, n, at, origin, charset_id);
  }
  // The text of the LOB or LONG value just collected (read from `origin`)
  // as a value: converted as text_of_lob does, or, when the value went to a
  // temporary file, converted piece by piece into another one as UTF-8.
  ole_variant lob_text_value(std::int64_t origin, std::uint16_t charset_id, bool utf8_ids_little_endian);
  // Names a loss when bytes other than zeros follow the document of the
  // XMLTYPE value in m_value_buf (read from `origin`).
  void check_xml_end(std::int64_t origin) const;
  // XML holds no NUL character: an XMLTYPE document ends at the first one.
  static void end_xml_at_nul(std::u16string* text) {
    const auto nul = text->find(u'\0');
    if (nul != std::u16string::npos) text->resize(nul);
  }
  // Gives `column` to the notes the LOB and LONG readers left unnamed.
  void name_replaced_text(const t_orcale_ftd& column) {
    for (auto it = m_replaced_text.rbegin(); it != m_replaced_text.rend() && !it->column; ++it) it->column = &column;
  }
  void note_described(std::uint16_t type, std::uint16_t size) {
    if (m_described) m_described->push_back({type, size, 0, 0, {}});
  }
  // The character-set id and form behind a text or CLOB column's entry.
  void note_described_charset(std::uint16_t id, std::uint16_t form) {
    if (m_described && !m_described->empty())
      m_described->back().charset_id = id, m_described->back().charset_form = form;
  }
  // Behind a column of a user-defined type (object, nested table, VARRAY)
  // Oracle writes its type's name and the column's own, each behind a
  // length byte (09 ADDRESS_T 04 ADDR): read when both stand there, else
  // nothing is read.
  void read_user_type_names(kexo_stream& stream, std::uint16_t type);
  // The level-0 EOF error naming `offset`.
  [[noreturn, gnu::cold, gnu::noinline]] static void throw_eof_at(std::int64_t offset);
  // Chunks of a repeated size, the first differing size the last chunk;
  // false when that size was 0 and `zero_ends` is set (nothing follows).
  bool read_size_chunks(kexo_stream& stream, std::vector<std::uint8_t>* out, bool zero_ends);
  // n bytes, or (n = 0xFFFD) size chunks and two dropped bytes, into m_value_buf.
  void read_long_bytes(kexo_stream& stream, std::uint32_t n);
  // The bytes of get_longraw_value into m_value_buf.
  virtual void read_longraw(kexo_stream& stream, std::uint32_t n);
  // Whether blocks behind an in-row RAW value may continue it.
  virtual bool raw_may_continue() const { return false; }
  // value_bytes where the bytes do not lie in the stream's buffer at once.
  kexo_byte_view copied_value_bytes(kexo_stream& stream, std::size_t n, std::int64_t origin);
  // The collected bytes of a value as a byte array: the spilled file when
  // the value went to one, else `bytes`.
  ole_variant bytes_value(const std::vector<std::uint8_t>& bytes);
  // Starts a long value: m_value_buf empty, no file.
  void begin_value() {
    m_value_buf.clear();
    m_spill.reset();
  }
  // n more bytes of the long value being read: into m_value_buf while it is
  // short, into the spill file once it passes the threshold (dropped when
  // only framing).
  void collect(const std::uint8_t* data, std::size_t n);
  // The same, read from the stream. REQUIRES: n <= bytes_left(stream).
  void collect_from(kexo_stream& stream, std::size_t n);
  // A value in m_value_buf, or spilled, filled into *out as bytes.
  void set_collected_bytes(ole_variant* out);
  // The spilled value's bytes read back into m_value_buf (for a form that
  // has no piecewise path yet).
  void unspill();

  std::int64_t m_data_end = INT64_MAX;
  std::vector<std::uint8_t> m_value_buf;  // reused for every value
  std::size_t m_spill_threshold = default_spill_threshold;
  std::shared_ptr<port::spill_file> m_spill;  // the long value being read, once spilled
  std::vector<std::uint8_t> m_spill_piece;    // one piece on its way to the file
  std::u16string m_text_buf;                  // reused for every text

 private:
  struct field_column;
  // The column's length where the word read is not plausible; *implausible
  // when no slide gave a plausible one and the length as written is taken
  // (the value is then reported bad).
  std::uint32_t unusual_field_length(kexo_row_cursor& row, const field_column& field, std::int64_t kept,
                                     std::uint16_t word, bool* implausible);
  // Whether a length that is not plausible may still frame a bad value.
  bool may_frame_bad_value(const t_orcale_ftd& column, std::int64_t at, std::uint32_t length,
                           const kexo_row_cursor& row) const;
  // Reads one column; index -1: a left-out column, read past.
  // frame_only: the walk that steps over values without decoding them.
  template <bool frame_only>
  void read_column(kexo_row_cursor& row, const field_column& field, udb_record* record);
  // The row's columns and LOB section; where the next row begins.
  template <bool frame_only>
  std::int64_t read_row(kexo_row_cursor& row, const udb_schema& schema, udb_record* record);
  // A row lying whole in the cursor's window whose columns hold nothing
  // unusual, read by pointer; false, with the cursor unmoved, for any other
  // row (read_row then reads it and reports what it finds).
  template <bool frame_only>
  bool read_row_in_window(kexo_row_cursor& row, const udb_schema& schema, udb_record* record);
  // The fields of read_row_in_window from p; null where it gives up.
  // checked: each read is checked against `end`, which may come before the
  // row's end.
  template <bool frame_only, bool checked>
  const std::uint8_t* fields_in_window(kexo_row_cursor& row, const std::uint8_t* p, const std::uint8_t* end,
                                       udb_record* record);
  // The slot a column's value goes to: the record's field, or scratch for a
  // left-out column.
  ole_variant& value_slot(udb_record* record, const field_column& field);
  void empty_unlisted(const udb_schema& schema, udb_record* record);
  void skip_bad_value(kexo_row_cursor& row, const field_column& field, std::uint32_t n, ole_variant* out);
  template <bool frame_only>
  bool read_plain_value(kexo_row_cursor& row, const field_column& field, std::uint32_t n, ole_variant* out);
  void decode_plain_value(const field_column& field, const kexo_byte_view& bytes, ole_variant* out);
  bool is_continued(kexo_row_cursor& row, std::uint32_t n);
  void read_streamed_value(kexo_row_cursor& row, const field_column& field, std::uint32_t n, ole_variant* out);
  void read_value(kexo_stream& stream, const field_column& field, std::uint32_t n, ole_variant* out);
  void note_value_error(const tk_exception& e, const std::u16string& column);
  void read_lob_section(kexo_row_cursor& row, const udb_schema& schema, udb_record* record);
  std::int64_t end_of_record(kexo_row_cursor& row);
  // Schema indexes of m_field_names and their length rules, worked out once
  // per segment (and again when the character sets change).
  void resolve_field_names(const udb_schema& schema);
  bool is_resolved_for(const udb_schema& schema) const {
    return m_resolved_schema == &schema && m_resolved_names == m_field_names.version() &&
           m_resolved_longest == m_charset->max_bytes_per_char(false) &&
           m_resolved_longest_national == m_charset->max_bytes_per_char(true);
  }
  void set_length_rule(field_column* field) const;
  // Whether the segment's INSERT lists a column of the national set.
  bool lists_national_column() const;
  void tell_national_doubt();
  bool m_national_checked = false;  // for the segment resolved last

  kexo_charset m_own_charset;
  kexo_charset* m_charset = &m_own_charset;
  std::vector<int> m_lob_columns;  // schema indexes of this row's LOBs
  ole_variant m_scratch_value;     // where a value that is not kept goes
  // Per INSERT column: its schema index (-1 for a left-out column), its
  // description and the encoding of its values; plain: read from the row's
  // bytes (not a LOB, LONG or XMLTYPE); the lengths its values may have
  // apart from the service codes (below 32 by bit, from 32 up to longest).
  struct field_column {
    int index;
    const t_orcale_ftd* column;
    kexo_value_encoding encoding;
    bool plain;
    std::uint32_t short_lengths = 0;
    std::uint32_t longest = 0;
    bool plausible(std::uint32_t length) const {
      return length < 32 ? (short_lengths >> length & 1u) != 0 : length <= longest;
    }
    // The lengths read_row_in_window takes as they are (none for a value
    // that is not plain), and whether blocks behind an in-row RAW value
    // may continue it.
    std::uint32_t window_short_lengths = 0;
    std::uint32_t window_longest = 0;
    bool raw_continues = false;
    bool fits_window_rules(std::uint32_t length) const {
      return length < 32 ? (window_short_lengths >> length & 1u) != 0 : length <= window_longest;
    }
    // The longest value fits_window_rules takes.
    std::uint32_t window_value_bound() const {
      const std::uint32_t longest_short = window_short_lengths ? std::bit_width(window_short_lengths) - 1 : 0;
      return longest_short > window_longest ? longest_short : window_longest;
    }
  };
  std::vector<field_column> m_field_columns;
  std::vector<int> m_unlisted;  // schema columns the INSERT does not name
  // The most bytes a row read_row_in_window takes can have.
  std::int64_t m_longest_window_row = 0;
  std::optional<tk_exception> m_value_error;  // the row's first bad value
  std::uint64_t m_resolved_names = 0;         // the version of m_field_names
  const udb_schema* m_resolved_schema = nullptr;
  int m_resolved_longest = 0;  // the character sets' longest characters
  int m_resolved_longest_national = 0;
  void name_fields(const udb_schema& schema, udb_record* record);
  const udb_record* m_named_record = nullptr;  // the record name_fields named, and for which schema
  const udb_schema* m_named_schema = nullptr;
};

class kexo_reader_th_7 : public kexo_reader_th {
 public:
  kexo_reader_th_7() { m_skip_blob_flag = 1; }
  void skip_field_description(kexo_stream& stream, udb_schema& schema) override;
  void reset() override { m_skip_blob_flag = 1; }
};

class kexo_reader_th_8 : public kexo_reader_th {
 public:
  kexo_reader_th_8() = default;
  // The release the column description's form depends on.
  void set_release(const kexo_export_release& release) {
    major = release.major;
    minor = release.minor;
    patch = release.patch;
  }
  void skip_field_description(kexo_stream& stream, udb_schema& schema) override;

  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t patch = 0;

 protected:
  void read_longraw(kexo_stream& stream, std::uint32_t n) override;
  // The character-set id and form behind a CHAR or VARCHAR2 entry.
  void read_charset_form(kexo_stream& stream);
};

class kexo_reader_th_9 : public kexo_reader_th_8 {
 public:
  kexo_reader_th_9() = default;
  void skip_field_description(kexo_stream& stream, udb_schema& schema) override;
  bool is_clob_utf16() const override { return false; }

 protected:
  void read_longraw(kexo_stream& stream, std::uint32_t n) override;
  bool raw_may_continue() const override { return true; }

  // The description of versions 9 and 10; `refine` marks the version-10 rules.
  void skip_description_9(kexo_stream& stream, udb_schema& schema, bool refine);

 private:
  void skip_extra_description(kexo_stream& stream, const std::vector<std::uint16_t>& types);
};

class kexo_reader_th_10 : public kexo_reader_th_9 {
 public:
  kexo_reader_th_10() = default;
  void skip_field_description(kexo_stream& stream, udb_schema& schema) override;
  bool is_clob_utf16() const override { return true; }
};
