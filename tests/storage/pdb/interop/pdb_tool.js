// Reads and writes databases with an independent implementation so the engine's
// files can be checked against it.
//   node pdb_tool.js dump FILE    prints every header field, block and record
//   node pdb_tool.js write FILE   writes the reference database described below
'use strict';
const fs = require('fs');
const { RawPdbDatabase, RawPdbRecord } = require('palm-pdb');

const hex = (buffer) => Buffer.from(buffer).toString('hex');
const raw32 = (timestamp) => timestamp.serialize().readUInt32BE(0);

function dump(file) {
  const db = RawPdbDatabase.from(fs.readFileSync(file));
  const h = db.header;
  const lines = [
    `name=${h.name}`,
    `attributes=${h.attributes.value}`,
    `version=${h.version}`,
    `creationDate=${raw32(h.creationDate)}`,
    `modificationDate=${raw32(h.modificationDate)}`,
    `lastBackupDate=${raw32(h.lastBackupDate)}`,
    `modificationNumber=${h.modificationNumber}`,
    `type=${h.type}`,
    `creator=${h.creator}`,
    `uniqueIdSeed=${h.uniqueIdSeed}`,
    `appInfo=${db.appInfo ? hex(db.appInfo.value) : ''}`,
    `sortInfo=${db.sortInfo ? hex(db.sortInfo.value) : ''}`,
  ];
  for (const record of db.records) {
    lines.push(`record ${record.entry.attributes.value} ${record.entry.uniqueId} ${hex(record.data)}`);
  }
  process.stdout.write(lines.join('\n') + '\n');
}

// Palm seconds for a time after 1972, which this library reads with the Palm epoch.
const palmSeconds = (iso) => Date.parse(iso) / 1000 + 2082844800;
const fromPalm = (seconds) => new Date((seconds - 2082844800) * 1000);

function write(file) {
  const db = new RawPdbDatabase();
  const h = db.header;
  h.name = 'Interop';
  h.attributes.value = 8 | 16;
  h.version = 3;
  h.creationDate.value = fromPalm(palmSeconds('2001-02-03T04:05:06Z'));
  h.modificationDate.value = fromPalm(palmSeconds('2010-11-12T13:14:15Z'));
  h.lastBackupDate.value = fromPalm(palmSeconds('1999-12-31T23:59:59Z'));
  h.modificationNumber = 77;
  h.type = 'DATA';
  h.creator = 'KzIo';
  h.uniqueIdSeed = 0x00abcdef;
  const appInfo = Buffer.alloc(280);
  appInfo.write('Unfiled', 2, 'latin1');
  appInfo.write('Business', 18, 'latin1');
  db.appInfo = require('serio').SBuffer.of(appInfo);
  const records = [
    [0x40 | 1, 0x123456, Buffer.from('first record')],
    [0x10 | 2, 0x000001, Buffer.from([0, 1, 2, 3, 255])],
    [0x80 | 0x40, 0xfffffe, Buffer.from('gone')],
  ];
  for (const [attributes, uniqueId, data] of records) {
    const record = new RawPdbRecord();
    record.entry.attributes.value = attributes;
    record.entry.uniqueId = uniqueId;
    record.data = data;
    db.records.push(record);
  }
  fs.writeFileSync(file, db.serialize());
}

const [command, file] = process.argv.slice(2);
if (command === 'dump') dump(file);
else if (command === 'write') write(file);
else {
  process.stderr.write('usage: pdb_tool.js dump|write FILE\n');
  process.exit(2);
}
