#pragma once

#include <iosfwd>
#include <string>

namespace zem {

// A mailing run without a terminal: the fifteen parameters from section [Tramesa] of
// `parameter_file` (keys Data, Model, DesDeFinca, DesDeUnitat, FinsAFinca, FinsAUnitat, Estat,
// MinimRebuts, MaximRebuts, MinimImport, MaximImport, Sortida, AmpladaEtiqueta,
// LiniesEtiqueta, EtiquetesPerPagina, each as typed on the screen; a missing or empty key
// takes the screen's default), checked by the parameter screen's rules; EsperaBloqueig, the
// seconds a data file locked by another process is waited for (then the run fails); the run
// and the spooler; the summary (or, with `json`, the run report as JSON) on `out`, problems on
// `err` (UTF-8). Returns 0 when done (also when nothing was selected), 1 when the run failed, 2 for
// unusable parameters.
int RunUnattended(const std::string& parameter_file, bool json, std::ostream& out,
                  std::ostream& err);

}  // namespace zem
