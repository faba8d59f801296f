/*
 * Builds SQL statement definitions and turns them into dump bytes. Each builder fixes the expected
 * text at once, passing it through collapse_line_feeds and then terminate_statement, while
 * statement_bytes later reads only the head, form and chunks. A change to a form's bytes therefore
 * needs a matching change in its builder.
 */
#include "test/dumpgen/classic_statements.h"

#include "test/dumpgen/byte_sink.h"

namespace dumpgen {

namespace {

std::string joined(const std::vector<std::string>& chunks) {
    std::string s;
    for (const auto& c : chunks) s += c;
    return s;
}

// guess: chunk texts carry no closing NUL.
std::string chunk(const std::string& text) { return le16(uint16_t(text.size())) + text; }

std::string expected_from(const std::string& text) { return terminate_statement(collapse_line_feeds(text)); }

}  // namespace

// Stops at the first NUL, dropping what follows. A run of line feeds at the start also shrinks to
// one: "\n\nA\n\n\nB" gives "\nA\nB".
std::string collapse_line_feeds(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\0') break;
        if (ch == '\n' && !out.empty() && out.back() == '\n') continue;
        out.push_back(ch);
    }
    return out;
}

std::string terminate_statement(const std::string& text) {
    // Empty text stays empty, and the test keeps back() from running on it.
    if (text.empty() || text.back() == '/') return text;
    return text.back() == '\n' ? text + "/" : text + "\n/";
}

std::string statement_bytes(const statement_def& s) {
    std::string out = s.head + "\n";
    switch (s.form) {
    case statement_form::line: return out;
    // Oracle's form: the query as chunks, a zero length, a line end.
    case statement_form::view: return out + chunk(s.chunks.at(0)) + le16(0) + "\n";
    case statement_form::format71:
    case statement_form::format92trig: {
        out += "\xFD\xFF";
        for (const auto& c : s.chunks) out += chunk(c);
        return out + le16(0) + "\n";
    }
    case statement_form::format71trig: {
        // Leaves out the last entry, which goes out below with no length before it;
        // format71trig_statement's push_back ensures there is one.
        for (size_t i = 0; i + 1 < s.chunks.size(); ++i) out += chunk(s.chunks[i]);
        return out + s.chunks.back() + "\n";  // the last entry holds the ALTER TRIGGER line
    }
    }
    return out;
}

statement_def line_statement(const std::string& line, bool collected) {
    return {statement_form::line, line, {}, collected ? expected_from(line) : ""};
}

statement_def view_statement(const std::string& line, const std::string& query) {
    // The two line feeds collapse to one in the expected text.
    return {statement_form::view, line, {query}, expected_from(line + "\n\n" + query)};
}

statement_def format71_statement(const std::vector<std::string>& chunks) {
    return {statement_form::format71, "CREATE FORMAT71", chunks, expected_from(joined(chunks))};
}

statement_def format92trig_statement(const std::vector<std::string>& chunks) {
    // The expected text has CREATE in place of the head line, so the first chunk starts with the
    // word after it.
    return {statement_form::format92trig, "CREATE FORMAT92TRIG", chunks, expected_from("CREATE " + joined(chunks))};
}

statement_def format71trig_statement(const std::vector<std::string>& chunks, const std::string& alter_line) {
    statement_def s{statement_form::format71trig, "CREATE FORMAT71TRIG", chunks,
                    expected_from("CREATE " + joined(chunks))};
    // Added to the written chunks only; the expected text comes from the parameter and lacks this
    // line.
    s.chunks.push_back(alter_line);
    return s;
}

}  // namespace dumpgen
