#pragma once

// The update-check client: fetches the version document from the maker's web server through
// the framework's HTTP client, reads the published version, release notes, product page and
// download addresses out of it, compares the published version with the running one and
// reports one result code through Finished. The start-up check (OnOpenVersionCheck) and the
// update window (WNDCheckNew) each use an object of their own.

#include <cstdint>
#include <string>

#include "platform/fw/net/HTTPSocket.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"

class MacPADVersionCheckSocket : public fw::HTTPSocket {
public:
    // Result codes of Finished.
    static constexpr int32_t kNoNewVersion = 0;
    static constexpr int32_t kMissingArgument = 1;
    static constexpr int32_t kSocketError = 2;
    static constexpr int32_t kNotValid = 3;
    static constexpr int32_t kNoVersion = 4;
    static constexpr int32_t kNewVersionFound = 5;

    MacPADVersionCheckSocket();

    // Starts a check of the document at `url` against `currentVersion`. The result comes later
    // through Finished; an empty argument raises Finished (code 1) before this returns.
    void CheckVersion(const std::string& url, const std::string& currentVersion);

    std::string ErrorMessage() const { return pErrorMessage; }
    // Whether the last check ended because no connection to the server could be made (no
    // network, a host that cannot be found, nothing listening, no answer in time).
    bool ServerUnreachable() const { return pServerUnreachable; }
    std::string ReleaseNotes() const { return pReleaseNotes; }
    std::string NewVersion() const { return pNewVersion; }
    std::string ProductPageURL() const { return pProductPageURL; }
    // "" for an index outside the list.
    std::string DownloadURL(int32_t index) const;
    int32_t DownloadURLCount() const { return static_cast<int32_t>(pDownloadURLs.Count()); }

    static void splitVersion(const std::string& version, fw::Array<std::string>& parts);
    // 3 for a period, 1 for digits, 2 for anything else ("" included).
    static int32_t getCharType(const std::string& part);

    // Whether `url` may be opened as the product page: https on the maker's own host, nothing
    // else (no other host, port or user name). The document is outside input.
    static bool IsAllowedProductPage(const std::string& url);
    // The user's click on "Get Info" or "Download": opens ProductPageURL when it is allowed,
    // otherwise beeps and opens nothing.
    void OpenProductPage() const;

    fw::Event<void(int32_t code)> Finished;

protected:
    void returnError(int32_t code, const std::string& message);
    static bool compareVersion(const std::string& newVersion, const std::string& currentVersion);
    static std::string translateEntities(const std::string& text);

    std::string pNewVersion;
    std::string pCurrentVersion;
    std::string pReleaseNotes;
    std::string pErrorMessage;
    bool pServerUnreachable = false;
    std::string pProductPageURL;
    fw::Array<std::string> pDownloadURLs;

private:
    void HTTP_SendProgress(int64_t bytesSent, int64_t bytesLeft) {}
    void HTTP_DownloadComplete() {}
    void HTTP_Error(int32_t code);
    void HTTP_PageReceived(const std::string& content, int32_t httpStatus);
    // The value after a key: the text behind the first "<string>" after `key` up to the next
    // "<", entities resolved; answers False when a piece is missing.
    static bool StringAfterKey(const std::string& doc, const std::string& key, std::string& value);
};
