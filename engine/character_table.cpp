/*
 * Looks a class up by its position in one string; the bound leaves out the terminating NUL, so
 * index 81 gives '~'.
 */
#include "engine/character_table.h"

namespace quillmark {

namespace {

constexpr char kCharacters[] =
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "1234567890"
    "+=\\/[]?.<>"
    "*@#$%^&{}";

static_assert(sizeof(kCharacters) - 1 == 81, "81 classes");

}  // namespace

char CharacterTable(int index) {
  if (index < 0 || index >= static_cast<int>(sizeof(kCharacters) - 1)) return '~';
  return kCharacters[index];
}

}  // namespace quillmark
