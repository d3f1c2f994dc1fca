#include "Translations.h"
