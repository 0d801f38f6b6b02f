#pragma once
#include <QString>

typedef struct zip_error zip_error_t;

// libzip's own English text of an error, with a Korean sentence before it
// saying what it means for the user's file.
QString ZipErrorText(const zip_error_t *error);
