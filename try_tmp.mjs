import {chromium} from "playwright-core";
const port = process.argv[2];
const browser = await chromium.launch({executablePath: "/usr/bin/chromium", args: ["--no-sandbox","--disable-gpu"]});
const page = await browser.newPage({viewport: {width: 1024, height: 768}});
await page.goto(`http://127.0.0.1:${port}/#QX_Heli_Courseplot`);
await page.waitForTimeout(1500);
await page.locator("#rate").fill("60"); await page.locator("#rate").press("Enter");
await page.evaluate(() => { const slider = document.querySelector('input[type="range"][data-token="81"]'); let v = 0;
  const step = () => { v = (v + 1) % 360; slider.value = v; slider.dispatchEvent(new Event("input")); requestAnimationFrame(step); }; requestAnimationFrame(step); });
for (const scale of [1, 2, 3]) {
  await page.selectOption("#scale", String(scale));
  await page.waitForTimeout(2000);
  const samples = [];
  for (let i = 0; i < 3; ++i) { samples.push(await page.locator("#rates").textContent()); await page.waitForTimeout(1000); }
  console.log("dragged in page, scale", scale, samples.map(s => s.replace(/update \d+ · /, "")).join(" | "));
}
await browser.close();
