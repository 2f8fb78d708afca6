#include "mailing/mailing_parameters.h"

#include "format/text_utils.h"
#include "startup/catalogue.h"

namespace zem {

int LabelsAcross(const MailingParameters& parameters) {
  return parameters.LabelsAcross > 0 ? parameters.LabelsAcross : 2;
}

bool ReceiptSelected(char state, const std::string& selector) {
  return StateSelected(state, TrimTrailingBlanks(selector));
}

bool StateSelected(char state, std::string_view wanted) {
  if (wanted.size() != 1) return false;
  if (state == wanted[0]) return true;
  return wanted == "T" && (state == 'P' || state == 'D');
}

std::string LabelParameterProblem(const MailingParameters& parameters) {
  if (parameters.Letters()) return {};
  if (parameters.LabelWidth <= 0) {
    return Translate("L'AMPLADA DE L'ETIQUETA HA DE SER M\x90S GRAN QUE 0");
  }
  if (parameters.LinesPerLabel < 1 || parameters.LinesPerLabel > kLabelLines) {
    return Translate("LES L\xd6NIES PER ETIQUETA HAN DE SER ENTRE 1 I 100");
  }
  // A page without a whole row of labels has no lines and is full before anything is on it;
  // one of more lines than a page record can count wraps round. Either way every piece of text
  // would begin a page of its own.
  const int across = LabelsAcross(parameters);
  if (parameters.LabelsPerPage < across) {
    return Translate("EL NOMBRE M\xd6NIM D'ETIQUETES PER P\xb7GINA \x90S ") +
           std::to_string(across);
  }
  if ((parameters.LabelsPerPage / across) * parameters.LinesPerLabel > INT16_MAX) {
    return Translate("MASSA L\xd6NIES PER P\xb7GINA D'ETIQUETES");
  }
  // A first label past the page's would quietly begin the run elsewhere (at the page's last).
  if (parameters.FirstLabel > parameters.LabelsPerPage) {
    return Translate("LA PRIMERA ETIQUETA HA DE SER COM A M\xb7XIM ") +
           std::to_string(parameters.LabelsPerPage);
  }
  return {};
}

}  // namespace zem
