// Names as the page shows them and as its zip compares them, by the programs' rules: each control
// character, and each format character that reorders or hides the text around it, is shown as
// "?", so that no name can show as another; letters compare by Unicode's simple case folding.
// Loaded by the page and by the worker's zip.
"use strict";

function hidesOrReorders(code) {
  return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code === 0x061c || code === 0x200e ||
      code === 0x200f || (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

function shownName(name) {
  let shown = "";
  for (const character of name) shown += hidesOrReorders(character.codePointAt(0)) ? "?" : character;
  return shown;
}

const single = (text) => text.length === 1 || (text.length === 2 && text.codePointAt(0) > 0xffff);

// One character's simple case folding, from the browser's own case mappings: to upper case and
// back to lower where each gives one character ("ſ" and "s", the Kelvin sign and "k" meet), else
// to lower case where that gives one ("ß" is not widened to "ss"). The dotless "ı" folds to
// nothing but itself, though its upper case is "I".
function foldedCharacter(character) {
  if (character === "\u0131") return character;
  const upper = character.toUpperCase();
  if (single(upper)) {
    const lower = upper.toLowerCase();
    if (single(lower)) return lower;
  }
  const lower = character.toLowerCase();
  return single(lower) ? lower : character;
}

function foldedName(name) {
  let folded = "";
  for (const character of name) folded += foldedCharacter(character);
  return folded;
}
