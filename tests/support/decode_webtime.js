// Decodes the numbers of the web animation files as the player does. Reads a file of lines
// "key encoded expected" (the encoded number as written, the value with two decimals) and
// prints every line whose decoded value differs; exits 1 when one does.
"use strict";
const fs = require("fs");

// r = 4 m + the decimals, the decimals within one of 4 m: m = round(r / 4) holds below 0 too.
function decodeWebTime(key, text) {
  const r = Number(text);
  const m = Math.round(r / 4);
  const whole = ((m ^ (key % 111)) << 16) >> 16; // signed 16-bit
  return whole + (r - 4 * m);
}

let wrong = 0;
for (const line of fs.readFileSync(process.argv[2], "latin1").split(/\r?\n/)) {
  if (!line) continue;
  const [key, encoded, expected] = line.trim().split(/\s+/);
  let got = decodeWebTime(Number(key), encoded).toFixed(2);
  if (got === "-0.00") got = "0.00";
  if (got !== expected) {
    if (++wrong <= 20) console.log(`key ${key}: ${encoded} decodes as ${got}, not ${expected}`);
  }
}
process.exit(wrong === 0 ? 0 : 1);
