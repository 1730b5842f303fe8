// Prints the milliseconds palm-pdb takes to parse and to serialise FILE.
'use strict';
const fs = require('fs');
const { RawPdbDatabase } = require('palm-pdb');

const bytes = fs.readFileSync(process.argv[2]);
let start = process.hrtime.bigint();
const db = RawPdbDatabase.from(bytes);
const parseMs = Number(process.hrtime.bigint() - start) / 1e6;
start = process.hrtime.bigint();
db.serialize();
const serializeMs = Number(process.hrtime.bigint() - start) / 1e6;
process.stdout.write(`${parseMs} ${serializeMs}\n`);
