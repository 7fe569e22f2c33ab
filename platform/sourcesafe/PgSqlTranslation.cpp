// How the engine's SQL, written in SQLite's words, reads on the server
// (translateForPostgres, PgStore.h): the statement texts are the engine's
// own, never a user's, so a word-level rewrite is enough.
#include "PgStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qgt::ss {

namespace {

bool isWordChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// Tables whose rows an INSERT OR REPLACE replaces, by their key.
const std::unordered_map<std::string, std::vector<std::string>> &replaceKeys()
{
    static const std::unordered_map<std::string, std::vector<std::string>> keys = {
        {"meta", {"key"}},
        {"got_files", {"user", "local_path"}},
        {"working_folders", {"user", "project"}},
    };
    return keys;
}

bool hasIdColumn(const std::string &table)
{
    return table == "items" || table == "chunks" || table == "contents" || table == "users";
}

std::string quoteIfReserved(const std::string &word)
{
    if (word == "user" || word == "binary")
        return '"' + word + '"';
    if (word == "typeof")
        return "qgt_typeof";
    if (word == "group_concat")
        return "string_agg";
    return word;
}

} // namespace

std::string translateForPostgres(const char *sql, bool &returnsId)
{
    std::string in(sql);
    returnsId = false;
    // Records of got files are written without waiting for the disk (see
    // LocalFiles.cpp); the server's equivalent of SQLite's setting.
    if (in == "PRAGMA synchronous=NORMAL")
        return "SET synchronous_commit = off";
    if (in == "PRAGMA synchronous=FULL")
        return "SET synchronous_commit = on";
    std::string upsert;
    static const std::regex replaceInto(R"(^\s*INSERT OR (REPLACE|IGNORE) INTO (\w+)\s*\(([^)]*)\))");
    static const std::regex insertInto(R"(^\s*INSERT INTO (\w+)\s*\()");
    std::smatch m;
    if (std::regex_search(in, m, replaceInto)) {
        const std::string table = m[2];
        if (m[1] == "IGNORE") {
            upsert = " ON CONFLICT DO NOTHING";
            returnsId = hasIdColumn(table); // no row, and no id, when it was ignored
        } else {
            const auto key = replaceKeys().find(table);
            if (key == replaceKeys().end())
                throw SqliteError(SQLITE_ERROR, "no key known for replacing rows of " + table);
            std::vector<std::string> columns;
            const std::string list = m[3];
            static const std::regex word(R"(\w+)");
            for (auto w = std::sregex_iterator(list.begin(), list.end(), word); w != std::sregex_iterator(); ++w)
                columns.push_back(w->str());
            std::string target, sets;
            for (const std::string &k : key->second)
                target += (target.empty() ? "" : ", ") + quoteIfReserved(k);
            for (const std::string &c : columns) {
                if (std::find(key->second.begin(), key->second.end(), c) != key->second.end())
                    continue;
                sets += (sets.empty() ? "" : ", ") + quoteIfReserved(c) + " = EXCLUDED." + quoteIfReserved(c);
            }
            upsert = " ON CONFLICT (" + target + ") " + (sets.empty() ? "DO NOTHING" : "DO UPDATE SET " + sets);
        }
        in = "INSERT INTO " + table + "(" + std::string(m[3]) + ")" + m.suffix().str();
    } else if (std::regex_search(in, m, insertInto) && hasIdColumn(m[1])) {
        returnsId = true;
    }
    // Placeholders, reserved words and SQLite-only spellings, outside quotes.
    std::string out;
    int next = 0;
    for (size_t i = 0; i < in.size();) {
        const char ch = in[i];
        if (ch == '\'' || ch == '"') {
            const size_t end = in.find(ch, i + 1);
            const size_t stop = end == std::string::npos ? in.size() : end + 1;
            out.append(in, i, stop - i);
            i = stop;
        } else if (ch == '?') {
            size_t j = i + 1;
            while (j < in.size() && std::isdigit(static_cast<unsigned char>(in[j])))
                ++j;
            out += '$' + (j > i + 1 ? in.substr(i + 1, j - i - 1) : std::to_string(++next));
            i = j;
        } else if (isWordChar(ch) && (i == 0 || !isWordChar(in[i - 1]))) {
            size_t j = i;
            while (j < in.size() && isWordChar(in[j]))
                ++j;
            const std::string word = in.substr(i, j - i);
            if (word == "COLLATE" && in.compare(j, 7, " NOCASE") == 0) {
                j += 7; // the columns compare without case themselves
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
            } else {
                out += quoteIfReserved(word);
            }
            i = j;
        } else {
            out += ch;
            ++i;
        }
    }
    // The trailing ";" of a multi-statement text stays where it is.
    if (!upsert.empty())
        out += upsert;
    if (returnsId)
        out += " RETURNING id";
    return out;
}

} // namespace qgt::ss
