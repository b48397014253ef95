/*
 * Turns a client's statement text into database work and a wire answer. RunOpen and RunExec both
 * translate the text through the TranslationCache, bind the $n placeholders by name from the
 * client's parameters and run the result on the DbSession. RunOpen accepts only queries and turns
 * their rows into a typed wire result set, refusing answers over a byte limit. RunExec dispatches
 * on the statement kind, and runs PL/SQL blocks item by item between BeginBlock and EndBlock once
 * the user stamp is checked. Routine kinds looked up for block calls are kept in one process-wide
 * table behind a mutex.
 */
#include "server/statements.h"

#include "server/dialect/translation_cache.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <mutex>

namespace velmora::server {

namespace {

using dialect::BlockItemKind;
using dialect::StatementKind;

// Each char goes through unsigned char so toupper stays defined for bytes above 127; folding is
// byte by byte.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Leading and trailing spaces, tabs and line ends go, so "  ab \n" gives "ab"; a text of only
// whitespace, or an empty one, gives an empty string.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Only ok and error are set; every other field keeps its default.
StatementAnswer Refused(std::string text) {
    StatementAnswer a;
    a.ok = false;
    a.error = std::move(text);
    return a;
}

// Values for the $n placeholders, found by name among the client's
// parameters (names compare without case, as Oracle's do). One pass over
// each list, so thousands of binds cost no more than their reading.
bool BindValues(const std::vector<std::string>& names, const std::vector<wire::Parameter>& params,
                std::vector<ResultValue>& values, std::string& error) {
    values.clear();
    // With no placeholders the call succeeds whatever the client sent; parameters nobody names are
    // ignored.
    if (names.empty()) return true;
    std::unordered_map<std::string, const wire::Parameter*> byName;
    byName.reserve(params.size());
    // Only the parameter names are upper-cased; each placeholder name is looked up unchanged, so
    // it matches only if it is already upper case.
    for (const auto& p : params) byName.emplace(Upper(p.name), &p);  // the first of a name wins
    values.reserve(names.size());
    // A name that occurs twice in names gets its value twice, so [A, B, A] yields three values in
    // that order.
    for (const auto& name : names) {
        auto it = byName.find(name);
        if (it == byName.end()) {
            // The first name without a value stops the pass, and values keeps what was bound so
            // far.
            error = "no value for the bind variable :" + name;
            return false;
        }
        values.push_back(ParameterText(it->second->value));
    }
    return true;
}

// What the rows will take on the wire, roughly: their bytes and a few per
// cell for tags and lengths.
std::size_t AnswerSize(const StatementResult& r) {
    // 64 bytes of overhead, plus 16 and the name per column and 5 plus the text per cell. Two
    // columns ID and NAME with one row ("7", NULL) give 64 + 18 + 20 + 6 + 5 = 113.
    std::size_t bytes = 64;
    for (const auto& c : r.columns) bytes += c.name.size() + 16;
    for (const auto& row : r.rows)
        for (const auto& cell : row) bytes += 5 + (cell ? cell->size() : 0);
    return bytes;
}

bool ParseDateTime(const std::string& text, wire::DateTime& out) {
    // ISO output of date and timestamp: YYYY-MM-DD[ HH:MM:SS[.frac]]
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    // sscanf counts the fields it filled: 3 for a bare date, 6 for a full timestamp. A partial
    // time (4 or 5 fields) is refused, and text after the seconds is not looked at.
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 6) return false;
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s >= 61)
        return false;
    out.year = static_cast<std::int16_t>(y);
    out.month = static_cast<std::uint8_t>(mo);
    out.day = static_cast<std::uint8_t>(d);
    out.hour = static_cast<std::uint8_t>(h);
    out.minute = static_cast<std::uint8_t>(mi);
    // Seconds up to 61 pass the range check, then lose their fraction and are capped at 59: 12.75
    // becomes 12 and 60.5 becomes 59.
    out.second = static_cast<std::uint8_t>(std::min(59.0, s));
    return true;
}

// from_chars must consume the whole text, so "12 " or "1e3" fail as Integer; Text always converts.
// The final nullopt is reached only by a value outside the four enumerators.
std::optional<wire::Value> Convert(const std::string& text, ColumnType type) {
    switch (type) {
        case ColumnType::Integer: {
            std::int64_t v = 0;
            const auto* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, v);
            // Built in place: a moved temporary trips GCC's uninitialised-use
            // check under the sanitizers.
            if (ec == std::errc() && ptr == end) return std::optional<wire::Value>(std::in_place, v);
            return std::nullopt;
        }
        case ColumnType::Real: {
            double v = 0;
            const auto* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, v);
            if (ec == std::errc() && ptr == end) return std::optional<wire::Value>(std::in_place, v);
            return std::nullopt;
        }
        case ColumnType::DateTime: {
            wire::DateTime dt;
            if (ParseDateTime(text, dt)) return std::optional<wire::Value>(std::in_place, dt);
            return std::nullopt;
        }
        case ColumnType::Text: return wire::Value(text);
    }
    return std::nullopt;
}

wire::ColumnType WireType(ColumnType type) {
    switch (type) {
        case ColumnType::Integer: return wire::ColumnType::kInteger;
        case ColumnType::Real: return wire::ColumnType::kReal;
        case ColumnType::DateTime: return wire::ColumnType::kDateTime;
        case ColumnType::Text: break;
    }
    return wire::ColumnType::kText;
}

// Whether a stored routine is a procedure (CALL) or a function (SELECT);
// routines do not change while the server runs, so answers are kept.
enum class RoutineKind { Unknown, Procedure, Function };

// The cache lock is released during the query, so two sessions may look up the same name at once
// and both store the same kind. Unknown is never stored, so a missing routine is asked about again
// on each call.
RoutineKind LookUpRoutine(DbSession& db, const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, RoutineKind> known;
    {
        std::lock_guard lock(mutex);
        if (auto it = known.find(name); it != known.end()) return it->second;
    }
    // Only schema dt is searched. The ordering makes the pick deterministic when one name has
    // routines of several kinds, and only prokind 'p' reads as a procedure.
    StatementResult r = db.RunDirect(
        "SELECT p.prokind FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'dt' AND p.proname = $1 ORDER BY p.prokind LIMIT 1",
        {name});
    if (!r.ok || r.rows.empty() || !r.rows[0][0]) return RoutineKind::Unknown;
    const RoutineKind kind = *r.rows[0][0] == "p" ? RoutineKind::Procedure : RoutineKind::Function;
    std::lock_guard lock(mutex);
    known[name] = kind;
    return kind;
}

// An empty list gives an empty string; ["1", "2"] with ", " gives "1, 2".
std::string Join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}

// A success carries only the command tag; any rows are dropped.
StatementAnswer FromResult(const StatementResult& r) {
    if (!r.ok) return Refused(r.error);
    StatementAnswer a;
    a.ok = true;
    a.text = r.commandTag;
    return a;
}

StatementAnswer RunBlock(DbSession& db, const dialect::TranslateResult& block, const std::string& login,
                         const std::vector<wire::Parameter>& params) {
    // The user stamp must name the session's own user; checked before
    // anything of the block runs.
    for (const auto& item : block.items) {
        if (item.kind != BlockItemKind::Assignment) continue;
        // The trimmed, upper-cased literal is compared with login unchanged, so login must be
        // upper case to match. A NULL stamp passes; a stamp that is neither NULL nor a literal is
        // refused.
        if (item.variable == "P1.USRID") {
            if (!item.valueIsNull && (!item.valueLiteral || Upper(Trim(*item.valueLiteral)) != login))
                return Refused("the block is stamped with another user than the one logged in");
        } else if (item.variable != "P1.USRIP") {
            return Refused("unknown variable " + item.variable);
        }
    }
    db.BeginBlock();
    StatementResult failure;
    bool failed = false;
    // Records a refusal without touching the database.
    auto fail = [&](std::string text) {
        failure.ok = false;
        failure.error = std::move(text);
        failed = true;
    };
    auto run = [&](const std::string& sql, const dialect::BlockItem& item) {
        std::vector<ResultValue> values;
        std::string error;
        if (!BindValues(item.bindNames, params, values, error)) return fail(error);
        // failure is overwritten by each result, so after the loop it holds the outcome of the
        // last item run.
        failure = db.RunInBlock(sql, values);
        failed = !failure.ok;
    };
    for (const auto& item : block.items) {
        switch (item.kind) {
            case BlockItemKind::Assignment:
            // Assignments were dealt with by the check above; Null items do nothing.
            case BlockItemKind::Null: continue;
            case BlockItemKind::Commit:
                failure = db.CommitInBlock();
                failed = !failure.ok;
                break;
            case BlockItemKind::Rollback:
                failure = db.Rollback();
                failed = !failure.ok;
                // A new block is started after the rollback, so later items still run inside one
                // and EndBlock below has a block to close.
                db.BeginBlock();
                break;
            case BlockItemKind::Statement:
                if (item.statementKind != StatementKind::Insert && item.statementKind != StatementKind::Update &&
                    item.statementKind != StatementKind::Delete && item.statementKind != StatementKind::Select) {
                    fail("statement not accepted inside a block: only INSERT, UPDATE, DELETE and calls");
                    break;
                }
                run(item.sql, item);
                break;
            case BlockItemKind::Call: {
                // The name is lowercased and one leading "dt." removed, so "DT.Save" and "save"
                // look up the same routine.
                std::string name = Lower(item.procedure);
                if (name.rfind("dt.", 0) == 0) name = name.substr(3);
                const RoutineKind kind = LookUpRoutine(db, name);
                if (kind == RoutineKind::Unknown) {
                    fail("unknown procedure " + item.procedure);
                    break;
                }
                // With arguments ["1", "2"], a procedure save becomes "CALL dt.save(1, 2)" and a
                // function "SELECT dt.save(1, 2)"; arguments are inserted as given and bound by
                // the item's own bind names.
                run((kind == RoutineKind::Procedure ? "CALL dt." : "SELECT dt.") + name + "(" +
                        Join(item.arguments, ", ") + ")",
                    item);
                break;
            }
        }
        // The first failure stops all remaining items.
        if (failed) break;
    }
    // EndBlock is called even after a failure and told whether to keep the work; an item's error
    // takes precedence over one from EndBlock.
    StatementResult end = db.EndBlock(!failed);
    if (failed) return Refused(failure.error);
    if (!end.ok) return Refused(end.error);
    StatementAnswer a;
    a.ok = true;
    a.text = "PL/SQL procedure successfully completed";
    return a;
}

}  // namespace

ResultValue ParameterText(const wire::Cell& cell) {
    if (!cell) return std::nullopt;
    return std::visit(
        [](const auto& v) -> ResultValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // Oracle reads an empty text as NULL.
                if (v.empty()) return std::nullopt;
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                char text[40];
                // %.17g keeps enough digits to read the double back exactly, so 0.1 is sent as
                // "0.10000000000000001".
                std::snprintf(text, sizeof text, "%.17g", v);
                return std::string(text);
            } else {
                char text[40];
                // Same layout that ParseDateTime reads, without fractional seconds.
                std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v.year, v.month, v.day, v.hour,
                              v.minute, v.second);
                return std::string(text);
            }
        },
        *cell);
}

wire::ResultSet ToWireResult(const StatementResult& result) {
    wire::ResultSet out;
    const std::size_t width = result.columns.size();
    std::vector<ColumnType> types(width);
    for (std::size_t c = 0; c < width; ++c) types[c] = result.columns[c].type;
    // A column whose values do not all read as its type goes as text.
    for (std::size_t c = 0; c < width; ++c) {
        if (types[c] == ColumnType::Text) continue;
        for (const auto& row : result.rows) {
            if (row[c] && !Convert(*row[c], types[c])) {
                types[c] = ColumnType::Text;
                break;
            }
        }
    }
    for (std::size_t c = 0; c < width; ++c)
        out.columns.push_back({result.columns[c].name, WireType(types[c]), result.columns[c].size});
    out.rows.reserve(result.rows.size());
    for (const auto& row : result.rows) {
        std::vector<wire::Cell> cells;
        cells.reserve(width);
        for (std::size_t c = 0; c < width; ++c) {
            if (!row[c])
                cells.emplace_back(std::nullopt);
            else
                cells.emplace_back(Convert(*row[c], types[c]));
        }
        out.rows.push_back(std::move(cells));
    }
    return out;
}

StatementAnswer RunOpen(DbSession& db, dialect::TranslationCache& translations, const std::string& sql,
                        const std::vector<wire::Parameter>& params, std::size_t maxAnswerBytes) {
    // The translation refuses a text of several statements.
    const auto translated = translations.Translate(sql);
    if (!translated->ok) return Refused(translated->error);
    if (translated->kind != StatementKind::Select) return Refused("only queries can be opened");
    std::vector<ResultValue> values;
    std::string error;
    if (!BindValues(translated->bindNames, params, values, error)) return Refused(error);
    // The last argument is false, as RunExec passes for a query.
    StatementResult r = db.Run(translated->sql, values, false);
    // A database-side size refusal keeps the byte count it reported, so the caller can tell it
    // from other errors.
    if (!r.ok && r.tooLarge) {
        StatementAnswer a = Refused(r.error);
        a.tooLarge = true;
        a.answerBytes = r.bytes;
        return a;
    }
    if (!r.ok) return Refused(r.error);
    // With maxAnswerBytes 100, the 113-byte estimate shown for AnswerSize is refused, with
    // answerBytes 113.
    if (const std::size_t bytes = AnswerSize(r); bytes > maxAnswerBytes) {
        StatementAnswer a = Refused("answer too large");
        a.tooLarge = true;
        a.answerBytes = bytes;
        return a;
    }
    StatementAnswer a;
    a.ok = true;
    a.result = ToWireResult(r);
    return a;
}

StatementAnswer RunExec(DbSession& db, dialect::TranslationCache& translations, const std::string& login,
                        const std::string& sql, const std::vector<wire::Parameter>& params) {
    // The translation refuses a text of several statements.
    const auto translated = translations.Translate(sql);
    if (!translated->ok) return Refused(translated->error);
    std::vector<ResultValue> values;
    std::string error;
    // COMMIT and ROLLBACK ignore the parameters. A SELECT run here executes, but only its command
    // tag is returned.
    switch (translated->kind) {
        case StatementKind::Commit: return FromResult(db.Commit());
        case StatementKind::Rollback: return FromResult(db.Rollback());
        case StatementKind::Block: return RunBlock(db, *translated, login, params);
        case StatementKind::Select:
        case StatementKind::Insert:
        case StatementKind::Update:
        case StatementKind::Delete:
            if (!BindValues(translated->bindNames, params, values, error)) return Refused(error);
            return FromResult(db.Run(translated->sql, values, translated->kind != StatementKind::Select));
        case StatementKind::Other: break;
    }
    return Refused(
        "statement not accepted: only SELECT, INSERT, UPDATE, DELETE, COMMIT, ROLLBACK and PL/SQL "
        "blocks are run");
}

}  // namespace velmora::server
