// Writes an appliance register of an export with pdfmake: the comparator for the batch
// benchmark. Same content as our register: a header with the site, one titled table per
// building and room (seven columns, failed rows in red), "Page N of M" and the total.
//   node register.js EXPORT.csv OUT.pdf
'use strict';
const fs = require('fs');
const PdfPrinter = require('pdfmake');

function parseCsv(text) {
  const rows = [];
  let row = [], field = '', quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"') {
        if (text[i + 1] === '"') { field += '"'; i++; } else quoted = false;
      } else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      row.push(field); field = '';
      if (row.length > 1 || row[0] !== '') rows.push(row);
      row = [];
    } else field += c;
  }
  if (field !== '' || row.length) { row.push(field); rows.push(row); }
  return rows;
}

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node register.js EXPORT.csv OUT.pdf');
  process.exit(2);
}
const rows = parseCsv(fs.readFileSync(input, 'utf8').replace(/^\uFEFF/, ''));
const header = rows.shift().map((h) => h.trim().toLowerCase());
const col = (name) => header.indexOf(name);
const at = {
  testId: col('test id'), tagId: col('tag id'), date: col('date'), period: col('period'),
  site: col('site'), building: col('building'), room: col('room'), appliance: col('appliance'),
  brand: col('brand/make'), result: col('result'), retest: col('re-test date'),
};
const get = (r, i) => (i >= 0 && i < r.length ? r[i].trim() : '');
const dateOnly = (s) => s.split(' ')[0];

const groups = new Map();
for (const r of rows) {
  const key = (get(r, at.building) || 'NO BUILDING') + '  -  ' + (get(r, at.room) || 'UNKNOWN ROOM');
  if (!groups.has(key)) groups.set(key, []);
  groups.get(key).push(r);
}
const keys = [...groups.keys()].sort();

const widths = [1.4, 1.3, 0.9, 2.7, 2.2, 1.2, 1.8];
const sum = widths.reduce((a, b) => a + b, 0);
const starWidths = widths.map((w) => (w / sum * 100).toFixed(2) + '%');
const headings = ['Test ID', 'Date', 'Period', 'Appliance', 'Brand/Make', 'Result', 'Retest Date'];

const content = [
  { text: 'Appliance Register Report', fontSize: 20, bold: true, alignment: 'center' },
  { text: rows.length ? get(rows[0], at.site) : '', fontSize: 12, margin: [0, 8, 0, 16] },
];
for (const key of keys) {
  const body = [headings.map((h) => ({ text: h, bold: true, fillColor: '#eeeeee' }))];
  for (const r of groups.get(key)) {
    const failed = get(r, at.result).toLowerCase() === 'fail';
    const color = failed ? '#f44336' : 'black';
    body.push([
      get(r, at.testId) || get(r, at.tagId), dateOnly(get(r, at.date)), get(r, at.period),
      get(r, at.appliance), get(r, at.brand), get(r, at.result), dateOnly(get(r, at.retest)),
    ].map((t) => ({ text: t, color })));
  }
  content.push({ text: key, fontSize: 10, bold: true, margin: [0, 6, 0, 6] });
  content.push({
    table: { headerRows: 1, widths: starWidths, body },
    layout: 'lightHorizontalLines', fontSize: 8, margin: [0, 0, 0, 24],
  });
}
content.push({ text: 'TOTAL-TESTED: ' + rows.length, fontSize: 16, bold: true, alignment: 'right' });

const printer = new PdfPrinter({
  Helvetica: { normal: 'Helvetica', bold: 'Helvetica-Bold', italics: 'Helvetica-Oblique',
               bolditalics: 'Helvetica-BoldOblique' },
});
const doc = printer.createPdfKitDocument({
  pageSize: 'A4', pageMargins: [24, 24, 24, 36], defaultStyle: { font: 'Helvetica', fontSize: 8 },
  footer: (page, count) => ({ text: `Page ${page} of ${count}`, alignment: 'center', fontSize: 8 }),
  content,
});
const tmp = output + '.part';
const out = fs.createWriteStream(tmp);
doc.pipe(out);
doc.end();
out.on('finish', () => fs.renameSync(tmp, output));
