// The one-block MD5 of every built login and control page, run on the
// exact script text the pages carry, against the table the server's own
// function is tested with.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import vm from 'node:vm';

const programFolder = process.env.KORVA_PROGRAM_DIR;
const table = JSON.parse(readFileSync(new URL('../md5-vectors.json', import.meta.url), 'utf8'));

// The page's first script, run in a context with just enough of a browser.
function pageHash(file) {
  const html = readFileSync(file, 'utf8');
  const script = html.match(/<script>([\s\S]*?)<\/script>/)[1];
  const context = { window: { addEventListener() {} }, document: {}, location: {} };
  vm.runInNewContext(script, context);
  return context.MD5Hex;
}

for (const folder of ['httpEnglish', 'httpBig5', 'httpGB232']) {
  for (const name of ['login.htm', 'controlmain.htm']) {
    test(`${folder}/${name}: one-block MD5`, { skip: !programFolder && 'KORVA_PROGRAM_DIR is not set' }, () => {
      const MD5Hex = pageHash(join(programFolder, folder, name));
      for (const v of table.vectors) {
        assert.equal(MD5Hex(v.text), v.hash, v.note);
        const standard = createHash('md5').update(Buffer.from(v.text, 'latin1')).digest('hex');
        assert.equal(v.hash === standard, v.standard, v.note);
      }
      for (const f of table.failures)
        assert.throws(() => MD5Hex(f.text), (e) => e.name === 'RangeError', f.note);
    });
  }
}
