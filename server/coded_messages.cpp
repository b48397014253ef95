/*
 * Answers the coded messages and parameter-list requests of a logged-in session, using its
 * database session, folder access and settings. LookUpAccount fills the account that the user-info
 * answer and the publisher check rely on. Code requests issue a document code through the database
 * and commit or roll back only when no transaction was already open. Folder requests list or
 * delete remote files and answer with a table or a status. Publishing copies the files that
 * current announcements name into the publish folder and writes an index page there.
 */
#include "server/coded_messages.h"

#include "server/log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::server {

namespace {

// Empty parts are kept and there is always at least one part: "" gives one empty part and "a;;b"
// gives three parts.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == sep) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

wire::DateTime ToWireDateTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    wire::DateTime d;
    d.year = static_cast<std::int16_t>(tm.tm_year + 1900);
    d.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    d.day = static_cast<std::uint8_t>(tm.tm_mday);
    d.hour = static_cast<std::uint8_t>(tm.tm_hour);
    d.minute = static_cast<std::uint8_t>(tm.tm_min);
    d.second = static_cast<std::uint8_t>(tm.tm_sec);
    return d;
}

wire::ResultSet ListingTable(const std::vector<FolderEntry>& entries) {
    wire::ResultSet table;
    table.columns = {{"FullPath", wire::ColumnType::kText, 255},
                     {"FileName", wire::ColumnType::kText, 255},
                     {"Attributes", wire::ColumnType::kText, 8},
                     {"Size", wire::ColumnType::kInteger, 0},
                     {"DateTime", wire::ColumnType::kDateTime, 0}};
    for (const auto& e : entries) {
        // The attribute column holds "D" for a folder and is empty for a file.
        table.rows.push_back({wire::Value(e.fullPath), wire::Value(e.fileName),
                              wire::Value(std::string(e.isFolder ? "D" : "")),
                              wire::Value(static_cast<std::int64_t>(e.size)), wire::Value(ToWireDateTime(e.modified))});
    }
    return table;
}

}  // namespace

std::vector<std::string> AccountInfo::Folders() const {
    std::vector<std::string> folders;
    // The remote folder is listed first, followed by the publish folder for publishing accounts.
    if (!remoteDir.empty()) folders.push_back(remoteDir);
    if (publisher) folders.push_back(kPublishFolderName);
    return folders;
}

std::optional<AccountInfo> LookUpAccount(DbSession& db, const std::string& login, const std::string& password,
                                         std::string& error) {
    StatementResult r = db.RunDirect("SELECT category, remdir_flag, remdir, publisher FROM dt.gateway_login($1, $2)",
                                     {login, password});
    // A failed query sets error. No row, or a null category, returns none with error left
    // untouched, so the caller can tell a refusal from a database failure.
    if (!r.ok) {
        error = r.error;
        return std::nullopt;
    }
    if (r.rows.empty() || !r.rows[0][0]) return std::nullopt;
    AccountInfo info;
    info.category = std::stoi(*r.rows[0][0]);
    info.remoteFlag = r.rows[0][1] ? std::stoi(*r.rows[0][1]) : 0;
    info.remoteDir = r.rows[0][2].value_or("");
    // Only the text "t" counts as a publisher, and null is read as not one.
    info.publisher = r.rows[0][3].value_or("f") == "t";
    return info;
}

std::string UserInfoText(const CodedContext& context) {
    // category;0;;;remote folder flag;remote folder;  (fields 2, 3, 4 and 7 are unused)
    return std::to_string(context.account.category) + ";0;;;" + std::to_string(context.account.remoteFlag) + ";" +
           context.account.remoteDir + ";";
}

std::optional<wire::CodedMessage> AnswerCodedMessage(CodedContext& context, const wire::CodedMessage& message) {
    switch (message.id) {
        case kUserInfoRequest:
            // Always the session's own user, whatever login the text names.
            return wire::CodedMessage{kUserInfoAnswer, UserInfoText(context)};
        case kCodeRequest: {
            // "3||document|G3P2": the document is "DHL,login,registration" or "login,class".
            const std::vector<std::string> parts = Split(message.text, '|');
            std::string code;
            // Only a four-part text is used, with its first and third parts as arguments. Any
            // other shape answers with an empty code.
            if (parts.size() == 4) {
                // Inside an open transaction the code is kept by the client's
                // own commit, which always follows the request.
                const bool wasOpen = context.db.InTransaction();
                StatementResult r = context.db.Run("SELECT dt.issue_paper_code($1, $2)", {parts[0], parts[2]}, true);
                if (r.ok && !r.rows.empty() && r.rows[0][0]) {
                    code = *r.rows[0][0];
                    // A transaction is committed or rolled back here only when none was open
                    // before the request.
                    if (!wasOpen) context.db.Commit();
                } else {
                    if (!r.ok) Log(context.login, "document code refused: " + r.error);
                    // A refusal leaves no transaction of its own behind.
                    if (!wasOpen) context.db.Rollback();
                }
            }
            if (code.empty()) Log(context.login, "document code refused for '" + message.text + "'");
            // The answer is sent even when the code is empty.
            return wire::CodedMessage{kCodeAnswer, code};
        }
        case kPublishWebAnnouncements: {
            std::string error;
            const int count = PublishWebAnnouncements(context, error);
            if (count < 0)
                Log(context.login, "web announcements not published: " + error);
            else
                Log(context.login, "published " + std::to_string(count) + " web announcements");
            // No answer goes back to the client, and the outcome only reaches the log.
            return std::nullopt;
        }
        default: Log(context.login, "coded message " + std::to_string(message.id) + " ignored"); return std::nullopt;
    }
}

wire::Message AnswerParamList(CodedContext& context, const wire::ParamListRequest& request) {
    if (request.id == kListFolder) {
        // Values are the file names joined by ";" and then the folder. Listing only needs the
        // folder, in the second value.
        if (request.values.size() < 2) return wire::ErrorAnswer{request.request_id, "a folder is needed"};
        std::string error;
        auto entries = context.folders.List(request.values[1], error);
        if (!entries) return wire::ErrorAnswer{request.request_id, error};
        wire::ParamListAnswer answer{request.request_id, request.id, {"Listing"}, ListingTable(*entries)};
        return answer;
    }
    if (request.id == kDeleteFiles) {
        if (request.values.size() < 2)
            return wire::ErrorAnswer{request.request_id, "file names and a folder are needed"};
        std::string error;
        // The folder is resolved before anything is deleted, so a bad folder returns an error
        // answer instead of a count.
        if (!context.folders.Resolve(request.values[1], error)) return wire::ErrorAnswer{request.request_id, error};
        int deleted = 0;
        const FolderResult result =
            context.folders.DeleteFiles(request.values[1], Split(request.values[0], ';'), deleted);
        Log(context.login, "deleted " + std::to_string(deleted) + " remote files" +
                               (result.ok ? std::string() : " (" + result.error + ")"));
        // The answer holds "OK" or the error, and the number deleted, which may be above 0 even
        // when the result failed.
        return wire::ParamListAnswer{request.request_id,
                                     request.id,
                                     {result.ok ? std::string("OK") : result.error, std::to_string(deleted)},
                                     std::nullopt};
    }
    return wire::ErrorAnswer{request.request_id, "unknown parameter list " + std::to_string(request.id)};
}

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Besides the angle brackets and ampersand, both quote characters are replaced, so escaped
    // text can go inside a double- or single-quoted attribute.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A link the public page may carry: a plain file name of the publish folder,
// or an http, https or mailto address. Anything else (javascript:, data:,
// //host, a path) is shown as text only, whatever reached the table.
bool IsPublishableLink(const std::string& value) {
    // The value is lowered one byte at a time, so the prefixes passed in must be written in lower
    // case.
    auto startsWith = [&](std::string_view prefix) {
        if (value.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(value[i])) != prefix[i]) return false;
        return true;
    };
    // These bytes reject a value even when it starts with http.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F || c == ' ' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`')
            return false;
    if (startsWith("http://") || startsWith("https://") || startsWith("mailto:")) return true;
    // Without a known scheme, only a plain name with no colon, slash or backslash is accepted, and
    // never "." or "..".
    return !value.empty() && value != "." && value != ".." && value.find_first_of(":/\\") == std::string::npos;
}

int PublishWebAnnouncements(CodedContext& context, std::string& error) {
    // A non-publishing account gets -1 and no files are touched.
    if (!context.account.publisher) {
        error = "not a publishing account";
        return -1;
    }
    StatementResult r = context.db.Run(
        "SELECT tit, homepage, img, fils, to_char(dtend, 'DD/MM/YYYY') FROM dt.www_anak "
        "WHERE dtend IS NULL OR dtend >= current_date ORDER BY dtin DESC, id DESC",
        {}, false);
    if (!r.ok) {
        error = r.error;
        return -1;
    }
    const std::string& publish = context.config.publishFolder;
    ::mkdir(publish.c_str(), 0755);
    // Every file named by an announcement is copied from the publish upload
    // folder; names are plain file names, never paths.
    auto copyFile = [&](const std::string& name) {
        // Empty names are skipped here, including the empty parts that Split makes.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return;
        std::string content;
        if (!context.folders.Get(std::string(kPublishFolderName) + "\\" + name, context.config.maxFrameBytes, content)
                 .ok)
            return;
        const std::string target = publish + "/" + name;
        const std::string temp = target + ".part";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            if (!out) return;
        }
        // The copy is written to a .part file and then renamed over the target, and any failure
        // skips that file without telling the caller.
        std::rename(temp.c_str(), target.c_str());
    };
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta "
        "charset=\"windows-1253\"><title>\xC1\xED\xE1\xEA\xEF\xE9\xED\xFE\xF3\xE5\xE9\xF2"
        "</title></head>\n<body>\n<h1>\xC1\xED\xE1\xEA\xEF\xE9\xED\xFE\xF3\xE5\xE9\xF2</h1>\n<ul>\n";
    int count = 0;
    for (const auto& row : r.rows) {
        const std::string title = row[0].value_or("");
        const std::string home = row[1].value_or("");
        const std::string image = row[2].value_or("");
        // Named files are copied even when the page does not link them.
        for (const auto& name : Split(row[3].value_or(""), ';')) copyFile(name);
        copyFile(home);
        copyFile(image);
        page += "<li>";
        // The image and the home link are only written when IsPublishableLink accepts them, and
        // otherwise the title appears as plain text.
        if (IsPublishableLink(image)) page += "<img src=\"" + HtmlEscape(image) + "\" alt=\"\" height=\"48\"> ";
        if (IsPublishableLink(home))
            page += "<a href=\"" + HtmlEscape(home) + "\">" + HtmlEscape(title) + "</a>";
        else
            page += HtmlEscape(title);
        // The end date shows only when it is not null.
        if (row[4]) page += " (" + HtmlEscape(*row[4]) + ")";
        page += "</li>\n";
        // Each row counts whether or not its files were copied.
        ++count;
    }
    page += "</ul>\n</body></html>\n";
    const std::string index = publish + "/index.html";
    {
        // The page goes to a .part file that replaces index.html only when fully written.
        std::ofstream out(index + ".part", std::ios::binary | std::ios::trunc);
        out << page;
        if (!out) {
            error = "cannot write " + index;
            return -1;
        }
    }
    if (std::rename((index + ".part").c_str(), index.c_str()) != 0) {
        error = "cannot write " + index + ": " + std::strerror(errno);
        return -1;
    }
    return count;
}

}  // namespace velmora::server
