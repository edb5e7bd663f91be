// Runs the snippets that are also JavaScript and prints what each traced, as a JSON array of
// arrays of lines: the expected output of the compiled snippets does not come from our code.
// Usage: node expected.js <folder of 000.js, 001.js, ...>
"use strict";
const fs = require("fs");
const path = require("path");

const dir = process.argv[2];
const files = fs.readdirSync(dir).filter((f) => f.endsWith(".js")).sort();
const results = files.map((f) => {
  const lines = [];
  try {
    new Function("trace", fs.readFileSync(path.join(dir, f), "latin1"))((x) => lines.push(String(x)));
  } catch (e) {
    lines.push("node error: " + e.message);
  }
  return lines;
});
process.stdout.write(JSON.stringify(results));
