/*
 * Hands a PDF file to a CUPS print queue as a new job. Submit connects to the server the system
 * names and finds the named queue, or the default one, among the destinations with their saved
 * options. It then creates a job and has SendDocument stream the file as that job's single
 * document. If sending fails, Submit cancels the job. On every path after connecting, the
 * connection is closed and the copied destination is freed, and the answer's message names the
 * queue or the server.
 */
#include "tools/vakprint/spool/cups_queue.h"

#include <cups/cups.h>

#include <cstdio>

namespace zem::vakprint {
namespace {

// Sends the PDF's bytes as the job's one document; false when the server refused them.
bool SendDocument(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int job,
                  const std::string& pdf_path) {
  // An unreadable file returns false before any document is started; Submit then cancels the job
  // it already created.
  std::FILE* pdf = std::fopen(pdf_path.c_str(), "rb");
  if (pdf == nullptr) return false;
  // Only the base name goes to the server: "/tmp/a.pdf" gives "a.pdf", and a path without a slash
  // is sent whole.
  const size_t slash = pdf_path.rfind('/');
  const std::string name = slash == std::string::npos ? pdf_path : pdf_path.substr(slash + 1);
  // The final 1 marks this as the job's last document.
  bool sent = cupsStartDestDocument(http, dest, info, job, name.c_str(), CUPS_FORMAT_PDF, 0,
                                    nullptr, 1) == HTTP_STATUS_CONTINUE;
  char buffer[65536];
  size_t count = 0;
  // The loop stops at end of file, at a read error, or at the first write the server does not
  // accept; ferror then tells a read error apart from end of file.
  while (sent && (count = std::fread(buffer, 1, sizeof buffer, pdf)) > 0) {
    sent = cupsWriteRequestData(http, buffer, count) == HTTP_STATUS_CONTINUE;
  }
  sent = sent && !std::ferror(pdf);
  std::fclose(pdf);
  // Finishing also reads the server's answer when the sending stopped half-way.
  return cupsFinishDestDocument(http, dest, info) == IPP_STATUS_OK && sent;
}

}  // namespace

QueueAnswer CupsQueues::Submit(const std::string& queue, const std::string& pdf_path,
                               const std::string& title) {
  QueueAnswer answer;
  const std::string server = cupsServer();
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              10000, nullptr);
  if (!http) {
    answer.message = "the print server " + server + " does not answer";
    return answer;
  }
  // The destinations with the options saved for them (lpoptions), as lp uses them.
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http, &dests);
  // An empty queue name passes nullptr, which makes cupsGetDest pick the default destination.
  cups_dest_t* found = cupsGetDest(queue.empty() ? nullptr : queue.c_str(), nullptr, count, dests);
  cups_dest_t* dest = nullptr;
  // The match is copied because the list it points into is freed on the next line; the copy is
  // freed later with cupsFreeDests(1, dest).
  if (found != nullptr) cupsCopyDest(found, 0, &dest);
  cupsFreeDests(count, dests);
  if (dest == nullptr) {
    answer.message = queue.empty()
                         ? "the print server " + server + " has no default printer queue"
                         : "the print server " + server + " has no printer queue \"" + queue + "\"";
    httpClose(http);
    return answer;
  }
  // The name is copied now because the messages below use it after dest has been freed.
  const std::string name = dest->name;
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  int job = 0;
  // Passing the destination's own options makes the job carry the queue's saved options; a job
  // number of 0 counts as refused too.
  bool sent = cupsCreateDestJob(http, dest, info, &job, title.c_str(), dest->num_options,
                                dest->options) == IPP_STATUS_OK &&
              job > 0;
  // The error text is taken at once, before later libcups calls replace the last error.
  std::string why = sent ? "" : cupsLastErrorString();
  if (sent && !SendDocument(http, dest, info, job, pdf_path)) {
    why = cupsLastErrorString();
    // Cancelling keeps a job whose document never fully arrived from staying on the queue.
    cupsCancelDestJob(http, dest, job);
    sent = false;
  }
  cupsFreeDestInfo(info);
  cupsFreeDests(1, dest);
  httpClose(http);
  if (!sent) {
    answer.message = "printer queue \"" + name + "\" refused the job: " + why;
    return answer;
  }
  answer.ok = true;
  answer.job = job;
  answer.message = "printer queue \"" + name + "\", job " + std::to_string(job);
  return answer;
}

}  // namespace zem::vakprint
