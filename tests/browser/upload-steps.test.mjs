// The upload page's decisions without a browser: what it does after each answer, over the cases
// the browser tests drive for real (resume.test.mjs, page-edges.test.mjs), and sizes written with
// the format the server hands the page.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { begin, conflictLimit, decide, firstRetry, lastRetry, unknownLimit } from '../../upload/page/decide.js';
import { sizeText } from '../../upload/page/size.js';

const size = 3 * 1024 * 1024 + 17;
const held = 1024 * 1024 + 5;
const savedPrefix = '已保存：';
const length = String(size);

// Answers as the page reads them: to a GET, and to a PUT (whose bytes moved, all of them or not).
const get = (status, offset = -1, fields = {}) => ({ status, held: offset, length, message: '', ...fields });
const put = (status, offset = -1, fields = {}) => ({
  status,
  held: offset,
  length: null,
  message: '',
  sentAll: false,
  moved: true,
  ...fields,
});
const lost = { status: 0, held: -1, length: null, message: '', sentAll: false, moved: false };

// Each row: the state before (begin's, changed by `from`), the answer, and what must follow.
const rows = [
  // An id kept from an earlier visit, asked about first.
  { label: 'held for this file: go on from what it holds', from: { step: 'ask' }, answer: get(200, held), then: { step: 'put', offset: held, newId: false } },
  { label: 'unknown to the computer: send it whole, same id', from: { step: 'ask' }, answer: get(404), then: { step: 'put', offset: 0, newId: false } },
  { label: 'held for another size: send it whole under a new id', from: { step: 'ask' }, answer: get(200, held, { length: String(size + 1) }), then: { step: 'put', offset: 0, newId: true } },
  { label: 'held for another name: refused where it went on', from: { step: 'put', offset: held }, answer: put(409, held), then: { step: 'put', offset: 0, newId: true, conflicts: 1 } },
  { label: 'saved, its answer lost: done, nothing sent', from: { step: 'ask' }, answer: get(200, size, { message: `${savedPrefix}small.bin` }), then: { step: 'done', ok: true, text: `${savedPrefix}small.bin` } },
  { label: 'whole but not yet saved: wait and ask again', from: { step: 'ask' }, answer: get(200, size, { message: '电脑已收到整个文件，正在保存' }), then: { step: 'wait', wait: firstRetry } },
  { label: 'another refusal ends the file with its words', from: { step: 'ask' }, answer: get(403, -1, { message: '接收链接无效或已失效' }), then: { step: 'done', ok: false, text: '接收链接无效或已失效' } },
  // The answer to the last byte lost or unexpected: the id is never started over.
  { label: 'last byte sent, the 201 lost: pause, then ask', from: { step: 'put' }, answer: { ...lost, sentAll: true }, then: { step: 'pause', allSent: true } },
  { label: 'last byte sent, the answer a 404: ask', from: { step: 'put' }, answer: put(404, -1, { sentAll: true }), then: { step: 'ask' } },
  { label: 'last byte sent, a 409 at offset 0: ask, remembering the refusal', from: { step: 'put' }, answer: put(409, 0, { sentAll: true }), then: { step: 'ask', refusedFrom: 0, conflicts: 1 } },
  { label: 'last byte sent, unknown while being saved: wait', from: { step: 'ask', allSent: true }, answer: get(404), then: { step: 'wait', unknownAnswers: 1 } },
  { label: 'last byte sent, unknown for long: failed, not sent again', from: { step: 'ask', allSent: true, unknownAnswers: unknownLimit }, answer: get(404, -1, { message: '电脑上没有这个上传，请从头上传' }), then: { step: 'done', ok: false } },
  { label: 'it holds just what the refused request went on from: a new id', from: { step: 'ask', refusedFrom: held }, answer: get(200, held), then: { step: 'put', offset: 0, newId: true, refusedFrom: -1 } },
  { label: 'a 409 for the whole file: ask', from: { step: 'put', offset: held }, answer: put(409, size), then: { step: 'ask', refusedFrom: -1 } },
  // Sending.
  { label: 'a piece held: send the next', from: { step: 'put' }, answer: put(200, held), then: { step: 'put', offset: held, conflicts: 0 } },
  { label: 'saved: done', from: { step: 'put' }, answer: put(201, -1, { message: `${savedPrefix}a.bin`, sentAll: true }), then: { step: 'done', ok: true, text: `${savedPrefix}a.bin` } },
  { label: 'what it held dropped: from 0, same id', from: { step: 'put', offset: held }, answer: put(404), then: { step: 'put', offset: 0, newId: false } },
  { label: 'unknown at 0: the computer refused it', from: { step: 'put' }, answer: put(404, -1, { message: '电脑上没有这个上传，请从头上传' }), then: { step: 'done', ok: false } },
  { label: 'it holds more than was sent: go on from there', from: { step: 'put', offset: 10 }, answer: put(409, held), then: { step: 'put', offset: held, newId: false } },
  { label: 'conflicts past the limit end the file', from: { step: 'put', conflicts: conflictLimit }, answer: put(409, 5, { message: '续传位置与电脑已收到的不一致' }), then: { step: 'done', ok: false } },
  { label: 'too large: refused', from: { step: 'put' }, answer: put(413, -1, { message: '单个文件不能超过 2 GB' }), then: { step: 'done', ok: false, text: '单个文件不能超过 2 GB' } },
  // Lost connections pause; the back-off doubles up to its limit and starts over once bytes move.
  { label: 'a GET lost: pause with the back-off, doubled after', from: { step: 'ask', delay: 4000 }, answer: lost, then: { step: 'pause', wait: 4000, delay: 8000 } },
  { label: 'the back-off stops growing at its limit', from: { step: 'pause', delay: lastRetry }, answer: lost, then: { step: 'pause', wait: lastRetry, delay: lastRetry } },
  { label: 'a PUT lost after bytes moved: pause from the first back-off', from: { step: 'put', delay: 16000 }, answer: { ...lost, moved: true }, then: { step: 'pause', wait: firstRetry, delay: 2 * firstRetry } },
];

test('the upload steps, one row per rule', () => {
  for (const { label, from, answer, then } of rows) {
    const state = { ...begin(size, true, savedPrefix), ...from };
    const next = decide(state, answer);
    for (const [key, value] of Object.entries(then)) assert.deepEqual(next[key], value, `${label}: ${key}`);
    if (next.step !== 'pause' && next.step !== 'wait') assert.equal(next.wait, undefined, `${label}: wait`);
  }
});

test('a file starts by asking about a kept id, else sends from 0 under a new one', () => {
  assert.deepEqual(
    [begin(size, true, savedPrefix), begin(size, false, savedPrefix)].map(({ step, newId, offset }) => [step, newId, offset]),
    [
      ['ask', false, 0],
      ['put', true, 0],
    ],
  );
});

// The page as the server writes it, for the values it hands over.
function pageValues() {
  const dump = process.env.QUINDLE_DUMP_PAGE;
  assert.ok(dump, 'QUINDLE_DUMP_PAGE must name the program that writes the upload page');
  const page = execFileSync(dump, { encoding: 'utf8' });
  const block = /<script type="application\/json" id="values">(.*?)<\/script>/s.exec(page);
  assert.ok(block, 'the page holds its values');
  return JSON.parse(block[1]);
}

test('sizes on the page read as the computer writes them', () => {
  const { size: format } = pageValues();
  const cases = [
    [0, '0 字节'],
    [999, '999 字节'],
    [1000, '1 KB'],
    [1500, '1.5 KB'],
    [12_345, '12.3 KB'],
    [99_949, '99.9 KB'],
    [99_950, '100 KB'],
    [999_499, '999 KB'],
    [999_500, '1 MB'],
    [67_108_864, '67.1 MB'],
    [1_234_567_890, '1.2 GB'],
    [2_147_483_648, '2.1 GB'],
    [5e12, '5 TB'],
    [5e18, '5000 PB'],
  ];
  assert.deepEqual(
    cases.map(([bytes]) => [bytes, sizeText(bytes, format)]),
    cases,
  );
});
