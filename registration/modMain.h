#pragma once

// The registration program pelrico: the clinic programs' sources with a
// start-up, tree, toolbar and check-up rules of its own.
namespace registration {

// pelrico's start: registers the modules pelmora registers and its own,
// installs its variants, then runs Main.
void startPelrico();

// Start-up as the user adm, without the launcher's hand-off: the connection,
// the parameters and the catalogue, then the registration window.
void Main();

// The three parameters pelrico keeps: iSLModel, iWeightHeight, sHistolName.
void getAppParam();

}  // namespace registration
