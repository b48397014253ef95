#pragma once
// Coded messages and coded parameter lists the server answers on its own:
// user information (3001), document codes (3003), publishing the web
// announcements (27901), listing (27001) and deleting (27088) remote files.

#include "server/config.h"
#include "server/db_session.h"
#include "server/folders.h"
#include "wire/messages.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

// Coded message and parameter list ids.
inline constexpr int kUserInfoRequest = 3001;
inline constexpr int kUserInfoAnswer = 13001;
inline constexpr int kCodeRequest = 3003;
inline constexpr int kCodeAnswer = 13003;
inline constexpr int kListFolder = 27001;
inline constexpr int kDeleteFiles = 27088;
inline constexpr int kPublishWebAnnouncements = 27901;
inline constexpr const char* kPublishFolderName = "NETPOST";

struct AccountInfo {
    int category = -1;
    int remoteFlag = 0;
    std::string remoteDir;
    bool publisher = false;
    // The remote folders this user may use.
    std::vector<std::string> Folders() const;
};

// Checks login and password in the database (as the gateway, before the
// session takes the user's role); nothing when refused.
std::optional<AccountInfo> LookUpAccount(DbSession& db, const std::string& login, const std::string& password,
                                         std::string& error);

struct CodedContext {
    DbSession& db;
    const AccountInfo& account;
    const std::string& login;
    const UserFolders& folders;
    const ServerConfig& config;
};

// The fields of the user information answer for the session's own user.
std::string UserInfoText(const CodedContext& context);

// The reply to a coded message, if it has one.
std::optional<wire::CodedMessage> AnswerCodedMessage(CodedContext& context, const wire::CodedMessage& message);
wire::Message AnswerParamList(CodedContext& context, const wire::ParamListRequest& request);

// Writes the current web announcements as a static page (index.html) with
// their files into the publish folder; answers how many were published.
int PublishWebAnnouncements(CodedContext& context, std::string& error);
// Whether the public page may link to this value (see the definition).
bool IsPublishableLink(const std::string& value);

// Escapes a text for HTML.
std::string HtmlEscape(const std::string& text);

}  // namespace velmora::server
