import {chromium} from "playwright-core";
const port = process.argv[2];
const browser = await chromium.launch({executablePath: "/usr/bin/chromium", args: ["--no-sandbox","--disable-gpu"]});
const pages = [];
for (const g of ["QX_Heli_Weatherscan","QX_Heli_Courseplot","QX_Liner_Groundclear"]) {
  const page = await browser.newPage(); await page.goto(`http://127.0.0.1:${port}/#${g}`); pages.push(page);
}
await pages[1].waitForTimeout(2000);
await pages[0].selectOption("#scale", "3");
await pages[1].selectOption("#gauge-select", "QX_Liner_Bearingpair");
await pages[1].waitForTimeout(1000);
await pages[1].selectOption("#gauge-select", "skeleton_fixture");
await pages[2].close();
await pages[0].waitForTimeout(1000);
console.log(await pages[0].locator("#rates").textContent());
await browser.close();
