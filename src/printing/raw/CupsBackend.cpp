/*
 * Sends raw print jobs to a CUPS server over one libcups connection held in Session. StartJob
 * connects, checks the named destination's reported state, creates a job and opens a single raw
 * document. WriteBytes streams data into that document, and EndJob finishes it. Each failed lookup
 * or start, and each EndJob, closes the connection, so the next job opens a fresh one with the
 * timeout flag clear.
 */
#include "printing/raw/CupsBackend.h"

#include <cups/cups.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace miradel {

// timedOut is the flag GiveUp sets; it is reset only by a new connection. jobId is nonzero from
// cupsCreateJob until EndJob or a failed document start. documentOpen marks the span during which
// WriteBytes may send.
struct CupsBackend::Session {
    http_t* http = nullptr;
    std::string host;
    bool timedOut = false;  // libcups gave up waiting for an answer
    std::string printer;    // the queue of the open job
    int jobId = 0;
    bool documentOpen = false;
};

namespace {

// Called by libcups when an answer is overdue; 0 gives up at once.
int GiveUp(http_t*, void* session) {
    *static_cast<bool*>(session) = true;
    return 0;
}

std::string LastCupsError() {
    const char* text = cupsLastErrorString();
    // Falls back to a fixed text when libcups gives no message, whether null or empty.
    return text && *text ? text : "нет ответа";
}

// What to tell about a request that failed: a server that stopped answering says so, as
// libcups then reports whatever status it was left with.
std::string Why(bool timedOut, const std::string& host) {
    return timedOut ? fmt::format("Сервер CUPS {} не отвечает", host) : LastCupsError();
}

// "host", "host:631" or a socket path, as host and port for httpConnect2.
void SplitServer(const std::string& server, std::string& host, int& port) {
    // An empty setting means the libcups default server. The port starts as the libcups IPP port
    // and changes only when a valid suffix is found, while a socket path starting with '/' takes
    // none.
    host = server.empty() ? cupsServer() : server;
    port = ippPort();
    if (host.empty() || host[0] == '/') {
        return;
    }
    // "printsrv:8631" gives printsrv and 8631. "fe80::1" has two colons and stays whole.
    // "printsrv:" keeps the default port.
    const std::size_t colon = host.rfind(':');
    if (colon == std::string::npos || colon + 1 == host.size() ||
        host.find(':') != colon) {  // no port, or an IPv6 address without one
        return;
    }
    int value = 0;
    for (std::size_t i = colon + 1; i < host.size(); ++i) {
        // The early return keeps value from growing far: once it passes 65535, the next digit
        // stops the parse before another multiply.
        if (host[i] < '0' || host[i] > '9' || value > 65535) {
            return;
        }
        value = value * 10 + (host[i] - '0');
    }
    // A port of 0 or above 65535, as in "printsrv:70000", leaves the host exactly as given, colon
    // included, with the default port.
    if (value > 0 && value <= 65535) {
        port = value;
        host.resize(colon);
    }
}

bool Contains(const char* list, const char* word) {
    // This is a substring match, so suffixed reasons such as "media-empty-warning" count too.
    return list && std::strstr(list, word) != nullptr;
}

// Why a destination cannot print now, from the state CUPS reports; empty when it can. A
// printer that is merely busy or idle takes the job into its queue.
std::string Unusable(const cups_dest_t& dest) {
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest.num_options, dest.options);
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    // The checks run in this order and the first match is reported: not accepting jobs, no paper,
    // offline, then state 5 (stopped in IPP).
    if (accepting && std::strcmp(accepting, "false") == 0) {
        return fmt::format("Принтер {} не принимает задания", dest.name);
    }
    if (Contains(reasons, "media-empty") || Contains(reasons, "media-needed")) {
        return fmt::format("В принтере {} нет бумаги", dest.name);
    }
    if (Contains(reasons, "offline")) {
        return fmt::format("Принтер {} отключен", dest.name);
    }
    if (state && std::strcmp(state, "5") == 0) {
        return fmt::format("Принтер {} остановлен", dest.name);
    }
    return {};
}

}  // namespace

CupsBackend::CupsBackend(CupsSettings settings)
    : settings_(std::move(settings)), session_(std::make_unique<Session>()) {
    // Clamped to 1 ms so the connect and request timeouts are never zero or negative.
    if (settings_.timeoutMs <= 0) {
        settings_.timeoutMs = 1;
    }
}

CupsBackend::~CupsBackend() {
    // A job left open is ended first, so whatever was written is handed to cupsFinishDocument.
    if (session_->documentOpen || session_->jobId != 0) {
        EndJob();
    }
    Disconnect();
}

bool CupsBackend::Connect(std::string& error) {
    if (session_->http) {
        return true;
    }
    std::string host;
    int port = 0;
    SplitServer(settings_.server, host, port);
    int cancel = 0;
    // This is a blocking connect limited by the timeout in milliseconds. cancel is never set, so
    // only the timeout ends a wait.
    http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                settings_.timeoutMs, &cancel);
    if (!http) {
        error = fmt::format("Нет связи с сервером CUPS {} (служба CUPS запущена?)", host);
        return false;
    }
    session_->host = host;
    session_->timedOut = false;
    // httpSetTimeout takes seconds, so 1500 ms becomes 1.5 s, after which GiveUp marks the session
    // timed out.
    httpSetTimeout(http, settings_.timeoutMs / 1000.0, GiveUp, &session_->timedOut);
    session_->http = http;
    return true;
}

void CupsBackend::Disconnect() {
    if (session_->http) {
        httpClose(session_->http);
        session_->http = nullptr;
    }
}

PrinterLookup CupsBackend::CurrentPrinter() {
    if (!settings_.queue.empty()) {
        return {settings_.queue, ""};
    }
    PrinterLookup lookup;
    if (!Connect(lookup.error)) {
        return lookup;
    }
    cups_dest_t* dest = cupsGetNamedDest(session_->http, nullptr, nullptr);
    if (!dest) {
        // No default destination: the job reports that no printer name is given.
        if (session_->timedOut || (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND &&
                                   cupsLastError() > IPP_STATUS_OK_CONFLICTING)) {
            lookup.error = fmt::format("Не удается узнать принтер CUPS по умолчанию: {}",
                                       Why(session_->timedOut, session_->host));
            Disconnect();
        }
        return lookup;
    }
    lookup.name = dest->name;
    cupsFreeDests(1, dest);
    return lookup;
}

BackendStatus CupsBackend::StartJob(const std::string& printerName, const std::string& title) {
    // A job still open is ended, which also closes the connection, so Connect below opens a new
    // one.
    if (session_->jobId != 0) {
        EndJob();
    }
    BackendStatus status;
    if (!Connect(status.error)) {
        return status;
    }
    http_t* http = session_->http;
    cups_dest_t* dest = cupsGetNamedDest(http, printerName.c_str(), nullptr);
    if (!dest) {
        status.error = fmt::format("Принтер {} не найден в CUPS: {}", printerName,
                                   Why(session_->timedOut, session_->host));
        Disconnect();
        return status;
    }
    status.error = Unusable(*dest);
    cupsFreeDests(1, dest);
    if (!status.Ok()) {
        Disconnect();
        return status;
    }
    const int jobId = cupsCreateJob(http, printerName.c_str(), title.c_str(), 0, nullptr);
    if (jobId == 0) {
        status.error = fmt::format("Принтер {} не принял задание: {}", printerName,
                                   Why(session_->timedOut, session_->host));
        Disconnect();
        return status;
    }
    session_->printer = printerName;
    session_->jobId = jobId;
    // Opens one raw document that is also the job's last; HTTP_STATUS_CONTINUE means CUPS is
    // waiting for its data.
    if (cupsStartDocument(http, printerName.c_str(), jobId, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        status.error = fmt::format("Принтер {} не принял документ: {}", printerName,
                                   Why(session_->timedOut, session_->host));
        // The created job is cancelled and jobId cleared, so neither EndJob nor the destructor
        // tries to finish it.
        cupsCancelJob2(http, printerName.c_str(), jobId, 0);
        session_->jobId = 0;
        Disconnect();
        return status;
    }
    session_->documentOpen = true;
    return status;
}

WriteOutcome CupsBackend::WriteBytes(std::string_view bytes) {
    WriteOutcome outcome;
    if (!session_->documentOpen) {
        outcome.error = "Задание CUPS не открыто";
        return outcome;
    }
    // All or nothing: written is the full size on success and 0 on failure. A failure keeps
    // documentOpen and the connection and leaves the cleanup to EndJob.
    if (cupsWriteRequestData(session_->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
        outcome.error = fmt::format("CUPS перестал принимать задание для {}: {}", session_->printer,
                                    Why(session_->timedOut, session_->host));
        return outcome;
    }
    outcome.written = bytes.size();
    return outcome;
}

BackendStatus CupsBackend::EndJob() {
    BackendStatus status;
    if (session_->jobId == 0) {
        return status;
    }
    if (session_->documentOpen) {
        // Cleared before finishing so that a failed finish is not tried again from the destructor.
        session_->documentOpen = false;
        const ipp_status_t result = cupsFinishDocument(session_->http, session_->printer.c_str());
        // IPP statuses above the successful range are failures. Whatever the result, the job is
        // then forgotten and the connection closed.
        if (result > IPP_STATUS_OK_CONFLICTING) {
            status.error = fmt::format("CUPS не принял задание для {}: {}", session_->printer,
                                       Why(session_->timedOut, session_->host));
        }
    }
    session_->jobId = 0;
    session_->printer.clear();
    Disconnect();
    return status;
}

bool CupsBackend::JobOpen() const {
    return session_->documentOpen;
}

}  // namespace miradel
