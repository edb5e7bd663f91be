#!/usr/bin/env node
// Independent checker for the tests: parses bytes that velumo wrote with the npm packages
// swf-parser and avm1-parser and prints what they decoded.
//
// Input (stdin), one request per line:  "swf <hex>"  (a whole SWF file)
//                                        "avm1 <hex>" (action records)
// Output (stdout), one JSON line per request:
//   {"ok":true,"movie":{header, tags}}       tag "type" fields as names ("PlaceObject", ...),
//                                            also inside DefineSprite
//   {"ok":true,"actions":[...],"end":n}       actions up to the End action or the last byte;
//                                            "action" fields as names, "pos" the byte offset
//                                            of each action, end = bytes consumed
//   {"ok":false,"error":"..."}
"use strict";

const readline = require("readline");

function fromHex(hex) {
  if (hex.length % 2 !== 0 || /[^0-9a-fA-F]/.test(hex)) throw new Error("bad hex input");
  const out = new Uint8Array(hex.length / 2);
  for (let i = 0; i < out.length; i++) out[i] = parseInt(hex.substr(2 * i, 2), 16);
  return out;
}

function toJson(value) {
  return JSON.stringify(value, (k, v) => {
    if (typeof v === "bigint") return v.toString();
    if (v instanceof Uint8Array) return Buffer.from(v).toString("hex");
    return v;
  });
}

async function main() {
  // Each package is loaded only when a request needs it: node start-up dominates a call.
  let swfParser = null;
  let avm1 = null;
  async function loadSwf() {
    if (!swfParser) swfParser = await import("swf-parser");
    return swfParser;
  }
  async function loadAvm1() {
    if (!avm1) {
      const { Avm1Parser } = await import("avm1-parser");
      const { ActionType } = await import("avm1-types/action-type");
      avm1 = { Avm1Parser, ActionType };
    }
    return avm1;
  }

  function nameTags(tags, TagType) {
    for (const tag of tags) {
      if (tag.type === TagType.DefineSprite && Array.isArray(tag.tags)) nameTags(tag.tags, TagType);
      tag.type = TagType[tag.type];
    }
  }

  async function checkSwf(bytes) {
    const { parseSwf, swf } = await loadSwf();
    const movie = parseSwf(bytes);
    nameTags(movie.tags, swf.TagType);
    return { ok: true, movie };
  }

  async function checkAvm1(bytes) {
    const { Avm1Parser, ActionType } = await loadAvm1();
    const parser = new Avm1Parser(bytes);
    const actions = [];
    while (parser.getBytePos() < bytes.length) {
      const pos = parser.getBytePos();
      const action = parser.readNext();
      const code = action.action;
      action.action = ActionType[code];
      action.pos = pos;
      actions.push(action);
      if (code === ActionType.End || code === ActionType.Error) break;
    }
    return { ok: true, actions, end: parser.getBytePos() };
  }

  const rl = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
  for await (const line of rl) {
    if (line.trim() === "") continue;
    const space = line.indexOf(" ");
    const kind = space < 0 ? line : line.slice(0, space);
    let result;
    try {
      const bytes = fromHex(space < 0 ? "" : line.slice(space + 1).trim());
      if (kind === "swf") result = await checkSwf(bytes);
      else if (kind === "avm1") result = await checkAvm1(bytes);
      else result = { ok: false, error: "unknown request " + kind };
    } catch (e) {
      result = { ok: false, error: String(e && e.message ? e.message : e) };
    }
    process.stdout.write(toJson(result) + "\n");
  }
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e) + "\n");
  process.exit(2);
});
