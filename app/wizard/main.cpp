// quarto: the Tessaly conversion wizard.
#include "app/wizard/qto_shel.h"

int main(int argc, char** argv) { return qto_main(argc, argv); }
